#pragma once

#include "gui/cbitmap.h"
#include "gui/font_table.h"
#include "gui/geometry.h"

namespace qvx::gui {

enum CHoriTxtAlign { kLeftText, kCenterText, kRightText };

// Where views draw. Each back end (the Win32 device context, the off-screen
// raster) implements the drawing; views never know which one they draw on.
// Everything drawn is cut to the clip rectangle, which starts as the whole
// surface.
class CDrawContext {
public:
    virtual ~CDrawContext() = default;

    void setFontColor(CColor color) { fontColor = color; }
    CColor getFontColor() const { return fontColor; }
    // size and style 0 keep the font's own; other values choose another
    // height in pixels and, with style 1, bold.
    void setFont(int fontId, int size = 0, int style = 0) {
        font = fontSpec(fontId);
        if (size > 0) font.pixelHeight = size;
        if (style == 1) font.bold = true;
    }
    const FontSpec& getFont() const { return font; }

    void setClipRect(const CRect& clip) { clipRect = clip.intersection(surfaceRect); }
    CRect getClipRect() const { return clipRect; }
    void resetClipRect() { clipRect = surfaceRect; }

    // One line of text in the font colour, vertically centred in rect and
    // cut to it; characters are drawn as they are (an '&' is an '&'). Left
    // aligned text starts one pixel right of rect's left edge. With opaque,
    // rect is first filled with the fill colour.
    virtual void drawString(const char* text, const CRect& rect, bool opaque = false,
                            CHoriTxtAlign align = kCenterText) = 0;
    // Draws the part of bitmap that starts at offset into dest, blending by
    // the bitmap's alpha.
    virtual void drawBitmap(const CBitmap& bitmap, const CRect& dest, const CPoint& offset = {}) = 0;
    virtual void fillRect(const CRect& rect, CColor color) = 0;

    void setFillColor(CColor color) { fillColor = color; }
    CColor getFillColor() const { return fillColor; }

protected:
    explicit CDrawContext(const CRect& surface) : surfaceRect(surface), clipRect(surface) {}

    // Where rect of this size starts for the alignment, one pixel in for left.
    static int alignedTextLeft(const CRect& rect, int textWidth, CHoriTxtAlign align) {
        switch (align) {
        case kLeftText: return rect.left + 1;
        case kRightText: return rect.right - 1 - textWidth;
        case kCenterText: break;
        }
        return rect.left + (rect.width() - textWidth) / 2;
    }

    CRect surfaceRect;
    CRect clipRect;
    CColor fontColor = kWhiteCColor;
    CColor fillColor = kBlackCColor;
    FontSpec font = fontSpec(kSystemFont);
};

}  // namespace qvx::gui

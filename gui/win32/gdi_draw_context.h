#pragma once

#include <windows.h>

#include "gui/cdraw_context.h"

namespace qvx::gui {

// Draws on a Windows device context with GDI: bitmaps with per-pixel alpha
// through AlphaBlend, text with DrawText in the kit's fonts.
class GdiDrawContext : public CDrawContext {
public:
    GdiDrawContext(HDC device, const CRect& surface);

    void drawString(const char* text, const CRect& rect, bool opaque = false,
                    CHoriTxtAlign align = kCenterText) override;
    void drawBitmap(const CBitmap& bitmap, const CRect& dest, const CPoint& offset = {}) override;
    void fillRect(const CRect& rect, CColor color) override;

protected:
    HDC device;
};

// A new GDI font of the kit's face, height and weight, for Unicode text: the
// system may complete a face that lacks a character with a linked one.
HFONT createKitFont(const FontSpec& font);

}  // namespace qvx::gui

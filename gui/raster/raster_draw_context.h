#pragma once

#include "gui/cdraw_context.h"
#include "gui/rgba_image.h"

namespace qvx::gui {

// Draws into an RGBA image: colours and bitmaps are blended over what is
// there by their alpha, text by the coverage of its glyphs.
class RasterDrawContext : public CDrawContext {
public:
    explicit RasterDrawContext(RgbaImage& target);

    void drawString(const char* text, const CRect& rect, bool opaque = false,
                    CHoriTxtAlign align = kCenterText) override;
    void drawBitmap(const CBitmap& bitmap, const CRect& dest, const CPoint& offset = {}) override;
    void fillRect(const CRect& rect, CColor color) override;

private:
    void blend(int x, int y, CColor color, int coverage);

    RgbaImage& target;
};

// Source-over blending of a straight-alpha colour onto a pixel, with the
// colour's alpha scaled by coverage (0 to 255).
void blendPixel(std::uint8_t* pixel, CColor color, int coverage);

}  // namespace qvx::gui

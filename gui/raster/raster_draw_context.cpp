#include "gui/raster/raster_draw_context.h"

#include <string>
#include <string_view>

#include "gui/raster/glyph_source.h"
#include "support/utf8_text.h"

namespace qvx::gui {

void blendPixel(std::uint8_t* pixel, CColor color, int coverage) {
    int alpha = color.alpha * coverage;  // 0 to 255 * 255
    if (alpha == 0) return;
    if (alpha == 255 * 255) {
        pixel[0] = color.red;
        pixel[1] = color.green;
        pixel[2] = color.blue;
        pixel[3] = 255;
        return;
    }
    // Straight alpha: out = src·a + dst·da·(1 − a), divided by the new alpha.
    double a = alpha / (255.0 * 255.0);
    double da = pixel[3] / 255.0;
    double outAlpha = a + da * (1.0 - a);
    auto channel = [&](std::uint8_t source, std::uint8_t destination) {
        double value = (source * a + destination * da * (1.0 - a)) / outAlpha;
        return static_cast<std::uint8_t>(value + 0.5);
    };
    pixel[0] = channel(color.red, pixel[0]);
    pixel[1] = channel(color.green, pixel[1]);
    pixel[2] = channel(color.blue, pixel[2]);
    pixel[3] = static_cast<std::uint8_t>(outAlpha * 255.0 + 0.5);
}

RasterDrawContext::RasterDrawContext(RgbaImage& target) : CDrawContext(target.bounds()), target(target) {}

void RasterDrawContext::blend(int x, int y, CColor color, int coverage) {
    if (!clipRect.pointInside({x, y})) return;
    blendPixel(target.at(x, y), color, coverage);
}

void RasterDrawContext::fillRect(const CRect& rect, CColor color) {
    CRect area = rect.intersection(clipRect);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) blendPixel(target.at(x, y), color, 255);
}

void RasterDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& dest, const CPoint& offset) {
    const RgbaImage& source = bitmap.pixels();
    // Only where dest, the clip and the bitmap's pixels from offset overlap.
    CRect area = dest.intersection(clipRect);
    area = area.intersection(CRect(dest.left - offset.x, dest.top - offset.y, dest.left - offset.x + source.width,
                                   dest.top - offset.y + source.height));
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            CColor color = source.pixel(x - dest.left + offset.x, y - dest.top + offset.y);
            blendPixel(target.at(x, y), color, 255);
        }
    }
}

void RasterDrawContext::drawString(const char* text, const CRect& rect, bool opaque, CHoriTxtAlign align) {
    if (text == nullptr) return;
    CRect savedClip = clipRect;
    setClipRect(rect.intersection(savedClip));
    if (opaque) fillRect(rect, fillColor);
    GlyphSource* glyphs = glyphSourceFor(font);
    if (glyphs != nullptr) {
        // Texts are UTF-8: one glyph for each character.
        std::u32string characters;
        const std::string_view bytes(text);
        for (std::size_t at = 0; at < bytes.size();) characters.push_back(decodeUtf8(bytes, at));
        int width = 0;
        for (const char32_t character : characters)
            if (const GlyphBitmap* g = glyphs->glyph(character)) width += g->advance;
        int penX = alignedTextLeft(rect, width, align);
        // Centred as the system centres one line: the line's full height,
        // with the odd pixel below.
        int lineHeight = glyphs->ascent() + glyphs->descent();
        int baseline = rect.top + (rect.height() - lineHeight) / 2 + glyphs->ascent();
        for (std::size_t i = 0; i < characters.size() && penX < clipRect.right; ++i) {
            const GlyphBitmap* g = glyphs->glyph(characters[i]);
            if (g == nullptr) continue;
            int left = penX + g->left;
            int top = baseline - g->top;
            for (int row = 0; row < g->height; ++row)
                for (int column = 0; column < g->width; ++column) {
                    int coverage = g->coverage[static_cast<std::size_t>(row) * g->width + column];
                    if (coverage != 0) blend(left + column, top + row, fontColor, coverage);
                }
            penX += g->advance;
        }
    }
    clipRect = savedClip;
}

}  // namespace qvx::gui

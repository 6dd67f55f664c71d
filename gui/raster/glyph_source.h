#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/font_table.h"

namespace qvx::gui {

// A character's shape at one size, as coverage from 0 to 255.
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;     // from the pen position to the bitmap's left column
    int top = 0;      // from the baseline up to the bitmap's top row
    int advance = 0;  // pixels to the next pen position
    std::vector<std::uint8_t> coverage;
};

// The characters of one font at one size, for the raster back end. Each
// character is rendered once, on first use, and kept with the source.
class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    // Pixels above and below the baseline, as the system's text metrics give
    // them; a line of text is ascent + descent high.
    virtual int ascent() const = 0;
    virtual int descent() const = 0;
    // Null for a character (a Unicode code point) the font cannot draw.
    const GlyphBitmap* glyph(char32_t character);

protected:
    // The character's shape, or null when the font cannot draw it.
    virtual std::unique_ptr<GlyphBitmap> render(char32_t character) = 0;

private:
    std::map<char32_t, std::unique_ptr<GlyphBitmap>> glyphs;
};

// The glyphs of a kit font: FreeType with a font file metric-compatible with
// the face where the system has no such face, the system's own rasteriser
// on Windows. Kept for the program's life; null when no font can be had.
GlyphSource* glyphSourceFor(const FontSpec& font);

// A new source of the glyphs of a kit font, from the system's back end
// (gui/win32/gdi_glyph_source.cpp or raster/freetype_glyph_source.cpp);
// glyphSourceFor keeps one for each size and weight.
std::unique_ptr<GlyphSource> makeGlyphSource(const FontSpec& font);

// The glyphs of a font file at a character height in pixels, with FreeType;
// null without FreeType or when the file cannot be read.
std::unique_ptr<GlyphSource> loadFontFile(const std::string& path, int pixelHeight);

}  // namespace qvx::gui

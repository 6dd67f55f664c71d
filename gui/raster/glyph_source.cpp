#include "gui/raster/glyph_source.h"

#include <tuple>

namespace qvx::gui {

const GlyphBitmap* GlyphSource::glyph(char32_t character) {
    auto cached = glyphs.find(character);
    if (cached != glyphs.end()) return cached->second.get();
    return (glyphs[character] = render(character)).get();
}

GlyphSource* glyphSourceFor(const FontSpec& font) {
    static std::map<std::tuple<int, bool>, std::unique_ptr<GlyphSource>> sources;
    auto key = std::make_tuple(font.pixelHeight, font.bold);
    auto found = sources.find(key);
    if (found != sources.end()) return found->second.get();
    return (sources[key] = makeGlyphSource(font)).get();
}

}  // namespace qvx::gui

#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "gui/raster/glyph_source.h"

namespace qvx::gui {
namespace {

FT_Library freetype() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) made = nullptr;
        return made;
    }();
    return library;
}

class FreeTypeGlyphSource : public GlyphSource {
public:
    explicit FreeTypeGlyphSource(FT_Face face) : face(face) {
        // The font's own line metrics scaled and rounded, as Windows reports
        // them for a TrueType face.
        double scale = static_cast<double>(face->size->metrics.y_ppem) / face->units_per_EM;
        lineAscent = static_cast<int>(std::lround(face->ascender * scale));
        lineDescent = static_cast<int>(std::lround(-face->descender * scale));
    }
    ~FreeTypeGlyphSource() override { FT_Done_Face(face); }

    int ascent() const override { return lineAscent; }
    int descent() const override { return lineDescent; }

protected:
    std::unique_ptr<GlyphBitmap> render(char32_t character) override {
        std::unique_ptr<GlyphBitmap> made;
        // The face's Unicode map; a character it lacks shows as its empty box.
        if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
            FT_GlyphSlot slot = face->glyph;
            made = std::make_unique<GlyphBitmap>();
            made->width = static_cast<int>(slot->bitmap.width);
            made->height = static_cast<int>(slot->bitmap.rows);
            made->left = slot->bitmap_left;
            made->top = slot->bitmap_top;
            made->advance = static_cast<int>((slot->advance.x + 32) >> 6);
            made->coverage.resize(static_cast<std::size_t>(made->width) * made->height);
            for (int row = 0; row < made->height; ++row)
                for (int column = 0; column < made->width; ++column)
                    made->coverage[static_cast<std::size_t>(row) * made->width + column] =
                        slot->bitmap.buffer[row * slot->bitmap.pitch + column];
        }
        return made;
    }

private:
    FT_Face face;
    int lineAscent = 0;
    int lineDescent = 0;
};

}  // namespace

std::unique_ptr<GlyphSource> loadFontFile(const std::string& path, int pixelHeight) {
    FT_Library library = freetype();
    FT_Face face = nullptr;
    if (library == nullptr || FT_New_Face(library, path.c_str(), 0, &face) != 0) return nullptr;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return std::make_unique<FreeTypeGlyphSource>(face);
}

// The face "Arial" is drawn with a font file of the same metrics, chosen
// when the kit is built.
std::unique_ptr<GlyphSource> makeGlyphSource(const FontSpec& font) {
    return loadFontFile(font.bold ? QVX_GUI_FONT_BOLD_FILE : QVX_GUI_FONT_FILE, font.pixelHeight);
}

}  // namespace qvx::gui

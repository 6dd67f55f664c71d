#include <windows.h>

#include "gui/raster/glyph_source.h"
#include "gui/win32/gdi_draw_context.h"

namespace qvx::gui {
namespace {

// The system's own rasteriser, so that the raster back end draws the same
// letters as the window does.
class GdiGlyphSource : public GlyphSource {
public:
    explicit GdiGlyphSource(const FontSpec& wanted) {
        device = CreateCompatibleDC(nullptr);
        font = createKitFont(wanted);
        previous = SelectObject(device, font);
        TEXTMETRICA metrics{};
        GetTextMetricsA(device, &metrics);
        lineAscent = metrics.tmAscent;
        lineDescent = metrics.tmDescent;
    }
    ~GdiGlyphSource() override {
        SelectObject(device, previous);
        DeleteObject(font);
        DeleteDC(device);
    }

    int ascent() const override { return lineAscent; }
    int descent() const override { return lineDescent; }

protected:
    std::unique_ptr<GlyphBitmap> render(char32_t character) override {
        // The system draws characters of the Basic Multilingual Plane one by one.
        if (character > 0xFFFF) return nullptr;
        const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        GLYPHMETRICS metrics{};
        auto made = std::make_unique<GlyphBitmap>();
        DWORD size = GetGlyphOutlineW(device, character, GGO_GRAY8_BITMAP, &metrics, 0, nullptr, &identity);
        if (size == GDI_ERROR) return nullptr;
        made->advance = metrics.gmCellIncX;
        if (size > 0) {
            std::vector<std::uint8_t> levels(size);
            GetGlyphOutlineW(device, character, GGO_GRAY8_BITMAP, &metrics, size, levels.data(), &identity);
            made->width = static_cast<int>(metrics.gmBlackBoxX);
            made->height = static_cast<int>(metrics.gmBlackBoxY);
            made->left = metrics.gmptGlyphOrigin.x;
            made->top = metrics.gmptGlyphOrigin.y;
            // Rows are padded to four bytes; levels run from 0 to 64.
            int pitch = (made->width + 3) & ~3;
            made->coverage.resize(static_cast<std::size_t>(made->width) * made->height);
            for (int row = 0; row < made->height; ++row)
                for (int column = 0; column < made->width; ++column)
                    made->coverage[static_cast<std::size_t>(row) * made->width + column] =
                        static_cast<std::uint8_t>(levels[static_cast<std::size_t>(row) * pitch + column] * 255 / 64);
        }
        return made;
    }

private:
    HDC device = nullptr;
    HFONT font = nullptr;
    HGDIOBJ previous = nullptr;
    int lineAscent = 0;
    int lineDescent = 0;
};

}  // namespace

std::unique_ptr<GlyphSource> makeGlyphSource(const FontSpec& font) { return std::make_unique<GdiGlyphSource>(font); }

// Windows builds carry no FreeType.
std::unique_ptr<GlyphSource> loadFontFile(const std::string&, int) { return nullptr; }

}  // namespace qvx::gui

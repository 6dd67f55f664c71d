#pragma once

#include <string>
#include <vector>

#include "gui/raster/glyph_source.h"
#include "gui/rgba_image.h"

namespace qvx::editor_images {

// Anti-aliased drawing for the generated images: shapes are blended by the
// share of each pixel they cover.
struct PointF {
    double x;
    double y;
};

class ImagePainter {
public:
    explicit ImagePainter(gui::RgbaImage& image) : image(image) {}

    void fillRect(const gui::CRect& rect, gui::CColor color);
    void fillDisc(PointF centre, double radius, gui::CColor color);
    void strokeRing(PointF centre, double radius, double width, gui::CColor color);
    void strokePolyline(const std::vector<PointF>& points, double width, gui::CColor color);

    // Text on a baseline, with extra pixels of tracking between letters.
    void drawText(gui::GlyphSource& font, const std::string& text, int x, int baseline, gui::CColor color,
                  int tracking = 0);
    static int textWidth(gui::GlyphSource& font, const std::string& text, int tracking = 0);

    // Blends source onto the image with its top left corner at (x, y).
    void drawImage(const gui::RgbaImage& source, int x, int y);

private:
    void blend(int x, int y, gui::CColor color, double coverage);

    gui::RgbaImage& image;
};

// The image turned a quarter to the left, so that text reads bottom to top.
gui::RgbaImage rotatedLeft(const gui::RgbaImage& image);

}  // namespace qvx::editor_images

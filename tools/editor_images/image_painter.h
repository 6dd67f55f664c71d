#pragma once

#include <string>
#include <vector>

#include "glyph_source.h"
#include "rgba_image.h"

// Anti-aliased drawing for the generated images: shapes are blended by the
// share of each pixel they cover.
struct PointF {
    double x;
    double y;
};

class ImagePainter {
public:
    explicit ImagePainter(RgbaImage& image) : image(image) {}

    void fillRect(const CRect& rect, CColor color);
    void fillDisc(PointF centre, double radius, CColor color);
    void strokeRing(PointF centre, double radius, double width, CColor color);
    void strokePolyline(const std::vector<PointF>& points, double width, CColor color);

    // Text on a baseline, with extra pixels of tracking between letters.
    void drawText(GlyphSource& font, const std::string& text, int x, int baseline, CColor color, int tracking = 0);
    static int textWidth(GlyphSource& font, const std::string& text, int tracking = 0);

    // Blends source onto the image with its top left corner at (x, y).
    void drawImage(const RgbaImage& source, int x, int y);

private:
    void blend(int x, int y, CColor color, double coverage);

    RgbaImage& image;
};

// The image turned a quarter to the left, so that text reads bottom to top.
RgbaImage rotatedLeft(const RgbaImage& image);

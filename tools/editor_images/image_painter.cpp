#include "tools/editor_images/image_painter.h"

#include <algorithm>
#include <cmath>

#include "gui/raster/raster_draw_context.h"

namespace qvx::editor_images {

using namespace gui;

namespace {

double clamp01(double value) { return std::clamp(value, 0.0, 1.0); }

double distanceToSegment(PointF p, PointF a, PointF b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? clamp01(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2) : 0.0;
    double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

void ImagePainter::blend(int x, int y, CColor color, double coverage) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height || coverage <= 0) return;
    blendPixel(image.at(x, y), color, static_cast<int>(std::lround(clamp01(coverage) * 255)));
}

void ImagePainter::fillRect(const CRect& rect, CColor color) {
    CRect area = rect.intersection(image.bounds());
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) blend(x, y, color, 1.0);
}

// Pixel centres lie at +0.5; a pixel half inside an edge is half covered.
void ImagePainter::fillDisc(PointF centre, double radius, CColor color) {
    for (int y = static_cast<int>(centre.y - radius - 1); y <= centre.y + radius + 1; ++y)
        for (int x = static_cast<int>(centre.x - radius - 1); x <= centre.x + radius + 1; ++x) {
            double d = std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y);
            blend(x, y, color, radius + 0.5 - d);
        }
}

void ImagePainter::strokeRing(PointF centre, double radius, double width, CColor color) {
    double outer = radius + width / 2;
    for (int y = static_cast<int>(centre.y - outer - 1); y <= centre.y + outer + 1; ++y)
        for (int x = static_cast<int>(centre.x - outer - 1); x <= centre.x + outer + 1; ++x) {
            double d = std::abs(std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y) - radius);
            blend(x, y, color, width / 2 + 0.5 - d);
        }
}

void ImagePainter::strokePolyline(const std::vector<PointF>& points, double width, CColor color) {
    if (points.size() < 2) return;
    double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const PointF& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    int margin = static_cast<int>(width) + 2;
    for (int y = static_cast<int>(minY) - margin; y <= maxY + margin; ++y)
        for (int x = static_cast<int>(minX) - margin; x <= maxX + margin; ++x) {
            double d = 1e9;
            for (std::size_t i = 1; i < points.size(); ++i)
                d = std::min(d, distanceToSegment({x + 0.5, y + 0.5}, points[i - 1], points[i]));
            blend(x, y, color, width / 2 + 0.5 - d);
        }
}

int ImagePainter::textWidth(GlyphSource& font, const std::string& text, int tracking) {
    int width = 0;
    for (unsigned char c : text)
        if (const GlyphBitmap* g = font.glyph(c)) width += g->advance + tracking;
    return text.empty() ? 0 : width - tracking;
}

void ImagePainter::drawText(GlyphSource& font, const std::string& text, int x, int baseline, CColor color,
                            int tracking) {
    for (unsigned char c : text) {
        const GlyphBitmap* g = font.glyph(c);
        if (g == nullptr) continue;
        for (int row = 0; row < g->height; ++row)
            for (int column = 0; column < g->width; ++column)
                blend(x + g->left + column, baseline - g->top + row, color,
                      g->coverage[static_cast<std::size_t>(row) * g->width + column] / 255.0);
        x += g->advance + tracking;
    }
}

void ImagePainter::drawImage(const RgbaImage& source, int x, int y) {
    for (int row = 0; row < source.height; ++row)
        for (int column = 0; column < source.width; ++column) {
            CColor c = source.pixel(column, row);
            blend(x + column, y + row, {c.red, c.green, c.blue, 255}, c.alpha / 255.0);
        }
}

RgbaImage rotatedLeft(const RgbaImage& image) {
    RgbaImage turned(image.height, image.width);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) turned.setPixel(y, image.width - 1 - x, image.pixel(x, y));
    return turned;
}

}  // namespace qvx::editor_images

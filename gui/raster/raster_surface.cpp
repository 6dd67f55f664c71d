#include "gui/raster/raster_surface.h"

#include <algorithm>

#include "gui/cframe.h"
#include "gui/raster/raster_draw_context.h"

namespace qvx::gui {

RasterSurface::RasterSurface(CFrame& frame)
    : frame(frame), pixels(frame.getViewSize().width(), frame.getViewSize().height(), kBlackCColor) {
    invalidate(pixels.bounds());
}

void RasterSurface::invalidate(const CRect& rect) {
    if (rect.isEmpty()) return;
    // An area already waiting to be painted needs no second entry.
    bool covered = std::any_of(invalid.begin(), invalid.end(),
                               [&](const CRect& waiting) { return waiting.intersection(rect) == rect; });
    if (!covered) invalid.push_back(rect);
}

void RasterSurface::update() {
    std::vector<CRect> areas;
    areas.swap(invalid);
    for (const CRect& area : areas) {
        RasterDrawContext context(pixels);
        frame.drawRect(&context, area);
        painted.push_back(area);
    }
}

std::unique_ptr<CDrawContext> RasterSurface::eventContext() { return std::make_unique<RasterDrawContext>(pixels); }

std::vector<CRect> RasterSurface::takePaintedRects() {
    std::vector<CRect> taken;
    taken.swap(painted);
    return taken;
}

RasterSurface* rasterSurfaceOf(const CFrame& frame) { return dynamic_cast<RasterSurface*>(frame.getPlatform()); }

}  // namespace qvx::gui

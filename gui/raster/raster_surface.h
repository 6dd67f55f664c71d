#pragma once

#include <vector>

#include "gui/frame_platform.h"
#include "gui/rgba_image.h"

namespace qvx::gui {

class CFrame;

// A frame's off-screen window: an opaque RGBA image of the frame's size that
// the views are painted into. Like a window, it paints an invalid area only
// when asked to update; screen() asks, as the system would before showing it.
class RasterSurface : public FramePlatform {
public:
    explicit RasterSurface(CFrame& frame);

    void invalidate(const CRect& rect) override;
    void update() override;
    std::unique_ptr<CDrawContext> eventContext() override;

    // The image as painted so far, without painting what is invalid.
    const RgbaImage& image() const { return pixels; }
    // What a window would show now: everything invalid is painted first.
    const RgbaImage& screen() {
        update();
        return pixels;
    }
    // The rectangles painted by the updates since the last call, in order.
    std::vector<CRect> takePaintedRects();

private:
    CFrame& frame;
    RgbaImage pixels;
    std::vector<CRect> invalid;
    std::vector<CRect> painted;
};

// The raster of a frame that has one (every frame without a system window).
RasterSurface* rasterSurfaceOf(const CFrame& frame);

}  // namespace qvx::gui

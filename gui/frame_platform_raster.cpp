#include "gui/cframe.h"
#include "gui/raster/raster_surface.h"

namespace qvx::gui {

// Systems without a window back end draw every frame off-screen.
std::unique_ptr<FramePlatform> createFramePlatform(CFrame& frame, void* /*parentWindow*/) {
    return std::make_unique<RasterSurface>(frame);
}

}  // namespace qvx::gui

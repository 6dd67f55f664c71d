#include "gui/cframe.h"
#include "gui/raster/raster_surface.h"
#include "gui/win32/win32_frame_window.h"

namespace qvx::gui {

// A frame inside a window is a child window of its own; one without a
// parent, as in tests, draws off-screen.
std::unique_ptr<FramePlatform> createFramePlatform(CFrame& frame, void* parentWindow) {
    if (parentWindow == nullptr) return std::make_unique<RasterSurface>(frame);
    return std::make_unique<Win32FrameWindow>(frame, static_cast<HWND>(parentWindow));
}

}  // namespace qvx::gui

#pragma once

#include <memory>

#include "gui/cdraw_context.h"

namespace qvx::gui {

class CFrame;

// What a frame needs of the system it shows on: a Win32 child window, or an
// off-screen raster. Each back end paints by calling the frame's drawRect.
class FramePlatform {
public:
    virtual ~FramePlatform() = default;

    // rect is to be painted again at the next update.
    virtual void invalidate(const CRect& rect) = 0;
    // Paints everything invalid now.
    virtual void update() = 0;
    // A context that draws on the frame's surface at once, for the listeners
    // of mouse events.
    virtual std::unique_ptr<CDrawContext> eventContext() = 0;
    // The system's window, if any (an HWND on Windows).
    virtual void* systemWindow() const { return nullptr; }
};

// The back end for a frame inside parentWindow. Windows builds make a child
// window when there is a parent and a raster otherwise; other systems always
// make a raster.
std::unique_ptr<FramePlatform> createFramePlatform(CFrame& frame, void* parentWindow);

}  // namespace qvx::gui

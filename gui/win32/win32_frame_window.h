#pragma once

#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include "gui/frame_platform.h"

namespace qvx::gui {

class CFrame;

// A frame's child window inside the host's window. Paints through an
// off-screen bitmap of the window's size, so that the background and the
// views reach the screen together; holds the mouse while a view tracks a
// press and keeps the editor's idle going meanwhile.
class Win32FrameWindow : public FramePlatform {
public:
    Win32FrameWindow(CFrame& frame, HWND parent);
    ~Win32FrameWindow() override;

    void invalidate(const CRect& rect) override;
    void update() override;
    std::unique_ptr<CDrawContext> eventContext() override;
    void* systemWindow() const override { return window; }

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void paint();
    void pressed(LPARAM lParam, int buttons);
    void finishPressIfReleased();
    void dropped(HDROP drop);
    bool stillAlive(HWND window) const;
    void startDispatch();
    void endDispatch();

    CFrame& frame;
    HWND window = nullptr;
    HDC bufferDevice = nullptr;
    HBITMAP buffer = nullptr;
    HGDIOBJ previousBuffer = nullptr;
    bool dispatching = false;  // inside a mouse event of the frame
};

}  // namespace qvx::gui

#include "gui/win32/win32_frame_window.h"

#include <windowsx.h>

#include <string>
#include <vector>

#include "gui/cframe.h"
#include "gui/win32/gdi_draw_context.h"
#include "gui/win32/this_module.h"
#include "support/utf8_text.h"

namespace qvx::gui {
namespace {

constexpr char kWindowClass[] = "QvxGuiFrame";
// How often the editor's idle runs while a press is held.
constexpr UINT kTrackingTimer = 1;
constexpr UINT kTrackingIntervalMs = 25;

int windowClassUsers = 0;

void registerWindowClass() {
    if (windowClassUsers++ > 0) return;
    WNDCLASSA windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = thisModule();
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = kWindowClass;
    RegisterClassA(&windowClass);
}

void unregisterWindowClass() {
    if (--windowClassUsers == 0) UnregisterClassA(kWindowClass, thisModule());
}

// The logical left button, wherever a user with swapped buttons has it.
bool leftButtonHeld() {
    int key = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

CPoint cursorIn(HWND window) {
    POINT cursor{};
    GetCursorPos(&cursor);
    ScreenToClient(window, &cursor);
    return {cursor.x, cursor.y};
}

// Draws straight on the window, for listeners of mouse events.
class WindowDrawContext : public GdiDrawContext {
public:
    WindowDrawContext(HWND window, const CRect& surface) : GdiDrawContext(GetDC(window), surface), window(window) {}
    ~WindowDrawContext() override { ReleaseDC(window, device); }

private:
    HWND window;
};

}  // namespace

Win32FrameWindow::Win32FrameWindow(CFrame& frame, HWND parent) : frame(frame) {
    registerWindowClass();
    CRect size = frame.bounds();
    window = CreateWindowExA(0, kWindowClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0,
                             size.width(), size.height(), parent, nullptr, thisModule(), nullptr);
    if (window == nullptr) return;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&windowProcedure));
    // Files and folders dragged from the shell may be dropped onto the frame.
    DragAcceptFiles(window, TRUE);
}

Win32FrameWindow::~Win32FrameWindow() {
    if (window != nullptr) {
        KillTimer(window, kTrackingTimer);
        if (GetCapture() == window) ReleaseCapture();
        // The window may outlive this object by a message or two.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DefWindowProcA));
        DestroyWindow(window);
    }
    if (buffer != nullptr) {
        SelectObject(bufferDevice, previousBuffer);
        DeleteObject(buffer);
    }
    if (bufferDevice != nullptr) DeleteDC(bufferDevice);
    unregisterWindowClass();
}

void Win32FrameWindow::invalidate(const CRect& rect) {
    if (window == nullptr || rect.isEmpty()) return;
    RECT r{rect.left, rect.top, rect.right, rect.bottom};
    InvalidateRect(window, &r, FALSE);
}

void Win32FrameWindow::update() {
    if (window != nullptr) UpdateWindow(window);
}

std::unique_ptr<CDrawContext> Win32FrameWindow::eventContext() {
    return std::make_unique<WindowDrawContext>(window, frame.bounds());
}

LRESULT CALLBACK Win32FrameWindow::windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<Win32FrameWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
    return self->handle(message, wParam, lParam);
}

// A listener's command may close the editor and so destroy this object.
bool Win32FrameWindow::stillAlive(HWND handle) const {
    return IsWindow(handle) && GetWindowLongPtrA(handle, GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this);
}

LRESULT Win32FrameWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND handle = window;
    switch (message) {
    case WM_PAINT: paint(); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: pressed(lParam, kLButton); return 0;
    case WM_RBUTTONDOWN: pressed(lParam, kRButton); return 0;
    case WM_MBUTTONDOWN: pressed(lParam, kMButton); return 0;
    case WM_MOUSEMOVE:
        if (frame.isTracking() && !dispatching) {
            startDispatch();
            frame.mouseMoved({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (!stillAlive(handle)) return 0;
            endDispatch();
            frame.idle();
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        if (frame.isTracking() && !dispatching) {
            KillTimer(handle, kTrackingTimer);
            startDispatch();
            frame.mouseUp({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (!stillAlive(handle)) return 0;
            endDispatch();
            if (GetCapture() == handle) ReleaseCapture();
            frame.idle();
        }
        return 0;
    case WM_TIMER:
        if (wParam == kTrackingTimer) {
            // A dialog opened by a command may have eaten the release.
            if (!dispatching) finishPressIfReleased();
            if (stillAlive(handle) && frame.isTracking()) frame.doIdleStuff();
        }
        return 0;
    case WM_DROPFILES: dropped(reinterpret_cast<HDROP>(wParam)); return 0;
    case WM_CAPTURECHANGED:
        if (!dispatching) finishPressIfReleased();
        return 0;
    case WM_NCDESTROY:
        // Destroyed with the host's window, before the frame let go.
        SetWindowLongPtrA(handle, GWLP_USERDATA, 0);
        window = nullptr;
        return DefWindowProcA(handle, message, wParam, lParam);
    default: return DefWindowProcA(handle, message, wParam, lParam);
    }
}

void Win32FrameWindow::paint() {
    PAINTSTRUCT ps;
    HDC screen = BeginPaint(window, &ps);
    CRect size = frame.bounds();
    if (bufferDevice == nullptr) {
        bufferDevice = CreateCompatibleDC(screen);
        buffer = CreateCompatibleBitmap(screen, size.width(), size.height());
        previousBuffer = SelectObject(bufferDevice, buffer);
    }
    CRect area{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom};
    {
        GdiDrawContext context(bufferDevice, size);
        frame.drawRect(&context, area);
    }
    BitBlt(screen, area.left, area.top, area.width(), area.height(), bufferDevice, area.left, area.top, SRCCOPY);
    EndPaint(window, &ps);
}

void Win32FrameWindow::pressed(LPARAM lParam, int buttons) {
    if (frame.isTracking() || dispatching) return;
    HWND handle = window;
    SetCapture(handle);
    startDispatch();
    frame.mouseDown({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, buttons);
    if (!stillAlive(handle)) return;
    endDispatch();
    if (!frame.isTracking()) {
        if (GetCapture() == handle) ReleaseCapture();
        frame.idle();
        return;
    }
    SetTimer(handle, kTrackingTimer, kTrackingIntervalMs, nullptr);
    frame.idle();
    if (stillAlive(handle)) finishPressIfReleased();
}

void Win32FrameWindow::finishPressIfReleased() {
    if (!frame.isTracking() || leftButtonHeld()) return;
    HWND handle = window;
    KillTimer(handle, kTrackingTimer);
    startDispatch();
    frame.mouseUp(cursorIn(handle));
    if (!stillAlive(handle)) return;
    endDispatch();
    if (GetCapture() == handle) ReleaseCapture();
    frame.idle();
}

// While the frame's owner runs an event, a command may hold the thread in a
// dialog or message box: the window refuses drops meanwhile, so that the
// shell shows a drop as refused instead of the window losing it.
void Win32FrameWindow::startDispatch() {
    dispatching = true;
    DragAcceptFiles(window, FALSE);
}

void Win32FrameWindow::endDispatch() {
    dispatching = false;
    DragAcceptFiles(window, TRUE);
}

// The paths of a drop, read in UTF-16 and handed on as UTF-8, with the point
// where it landed in the window's client area.
void Win32FrameWindow::dropped(HDROP drop) {
    POINT point{};
    DragQueryPoint(drop, &point);
    std::vector<std::string> paths;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        if (DragQueryFileW(drop, i, path.data(), length + 1) == 0) continue;
        path.resize(length);
        paths.push_back(utf8FromWide(path));
    }
    DragFinish(drop);
    if (paths.empty() || dispatching) return;
    // The owner may show a message, during which the host may close the
    // window and so destroy this object.
    HWND handle = window;
    startDispatch();
    frame.filesDropped({point.x, point.y}, paths);
    if (!stillAlive(handle)) return;
    endDispatch();
    frame.idle();
}

}  // namespace qvx::gui

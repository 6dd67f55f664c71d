// A minimal host window for the plug-in's editor, for the end-to-end test:
// editor_window_host PLUGIN.dll [SECONDS]
// Opens the editor in a top-level window titled "QVX Editor Host", idles it
// every 20 ms like a host does, and closes everything when the window is
// closed or after SECONDS (default 120), so a stuck test cannot hang.

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "tests/vst_host/vst_host.h"

using namespace qvx::vst;

namespace {

constexpr UINT_PTR kIdleTimer = 1;
constexpr UINT_PTR kLifetimeTimer = 2;
vsthost::PluginInstance* plugin = nullptr;

LRESULT CALLBACK hostWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_TIMER:
        if (wParam == kIdleTimer && plugin) plugin->dispatch(effEditIdle);
        if (wParam == kLifetimeTimer) DestroyWindow(window);
        return 0;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_DESTROY:
        if (plugin) plugin->dispatch(effEditClose);
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: editor_window_host PLUGIN.dll [SECONDS]\n", stderr);
        return 2;
    }
    const int lifetimeSeconds = argc > 2 ? std::atoi(argv[2]) : 120;
    vsthost::PluginModule module(argv[1]);
    if (!module.isLoaded()) {
        std::fprintf(stderr, "editor_window_host: %s: %s\n", argv[1], module.error().c_str());
        return 1;
    }
    vsthost::PluginInstance instance(module.entryPoint());
    if (instance.effect() == nullptr || !(instance.effect()->flags & effFlagsHasEditor)) {
        std::fputs("editor_window_host: the plug-in has no editor\n", stderr);
        return 1;
    }
    plugin = &instance;
    instance.dispatch(effOpen);

    ERect* rect = nullptr;
    instance.dispatch(effEditGetRect, 0, 0, &rect);
    RECT size = {0, 0, rect ? rect->right - rect->left : 600, rect ? rect->bottom - rect->top : 400};
    AdjustWindowRect(&size, WS_OVERLAPPEDWINDOW, FALSE);

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = hostWindowProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "QvxEditorHost";
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("QvxEditorHost", "QVX Editor Host", WS_OVERLAPPEDWINDOW, 0, 0, size.right - size.left,
                                size.bottom - size.top, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window || !instance.dispatch(effEditOpen, 0, 0, window)) {
        std::fputs("editor_window_host: the editor did not open\n", stderr);
        return 1;
    }
    ShowWindow(window, SW_SHOW);
    SetTimer(window, kIdleTimer, 20, nullptr);
    SetTimer(window, kLifetimeTimer, static_cast<UINT>(lifetimeSeconds) * 1000u, nullptr);
    std::puts("editor open");
    std::fflush(stdout);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    plugin = nullptr;
    instance.close();
    return 0;
}

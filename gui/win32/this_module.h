#pragma once

#include <windows.h>

namespace qvx::gui {

// The module (plug-in DLL or program) that this code is linked into: where
// its resources and window class live.
inline HMODULE thisModule() {
    static HMODULE module = [] {
        HMODULE found = nullptr;
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&thisModule), &found);
        return found;
    }();
    return module;
}

}  // namespace qvx::gui

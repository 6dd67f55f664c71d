#include "support/native_file.h"

#include <windows.h>

#include <algorithm>

namespace qvx {

std::string systemReason(const char* what, unsigned long error) {
    char text[256] = "";
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? std::string(what) : std::string(what) + ": " + message;
}

StepResult writeAll(void* file, std::string_view contents) {
    while (!contents.empty()) {
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(contents.size(), 1u << 30));
        DWORD wrote = 0;
        if (!WriteFile(file, contents.data(), part, &wrote, nullptr) || wrote == 0)
            return StepResult::failed(systemReason("cannot write file", GetLastError()));
        contents.remove_prefix(wrote);
    }
    return {};
}

}  // namespace qvx

#include <windows.h>

#include <algorithm>

#include "cli/report_file.h"
#include "support/file_output.h"

namespace qvx::cli {
namespace {

std::string systemReason(const char* what, DWORD error) {
    char text[256] = "";
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? std::string(what) : std::string(what) + ": " + message;
}

}  // namespace

// A device (NUL, CON), a pipe or a link (a reparse point) is written in
// place; anything else, or what cannot be opened as it is, is replaced whole.
std::string writeReportFile(const std::filesystem::path& file, std::string_view document) {
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return writeFileAtomically(file, document).error;
    const DWORD attributes = GetFileAttributesW(file.c_str());
    const bool onDisk = GetFileType(handle) == FILE_TYPE_DISK;
    if (onDisk && (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))) {
        CloseHandle(handle);
        return writeFileAtomically(file, document).error;
    }
    std::string reason;
    if (onDisk && !SetEndOfFile(handle)) reason = systemReason("cannot write file", GetLastError());
    while (reason.empty() && !document.empty()) {
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(document.size(), 1u << 30));
        DWORD wrote = 0;
        if (!WriteFile(handle, document.data(), part, &wrote, nullptr) || wrote == 0)
            reason = systemReason("cannot write file", GetLastError());
        document.remove_prefix(wrote);
    }
    CloseHandle(handle);
    return reason;
}

}  // namespace qvx::cli

#include <windows.h>

#include "cli/report_file.h"
#include "support/file_output.h"
#include "support/native_file.h"

namespace qvx::cli {

// A device (NUL, CON), a pipe or a link (a reparse point) is written in
// place; anything else, or what cannot be opened as it is, is replaced whole.
StepResult writeReportFile(const std::filesystem::path& file, std::string_view document) {
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return writeFileAtomically(file, document);
    const DWORD attributes = GetFileAttributesW(file.c_str());
    const bool onDisk = GetFileType(handle) == FILE_TYPE_DISK;
    if (onDisk && (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))) {
        CloseHandle(handle);
        return writeFileAtomically(file, document);
    }
    std::string reason;
    if (onDisk && !SetEndOfFile(handle)) reason = systemReason("cannot write file", GetLastError());
    if (reason.empty())
        if (StepResult written = writeAll(handle, document); !written.ok()) reason = written.reason();
    CloseHandle(handle);
    if (!reason.empty()) return StepResult::failed(std::move(reason));
    return {};
}

}  // namespace qvx::cli

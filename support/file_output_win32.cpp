#include "support/file_output.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

#include "support/temporary_files.h"
#include "support/utf8_text.h"

// A temporary file is held open without sharing by its writer from its
// creation until it has been renamed (by its handle) into place, so that
// another run sweeping the folder cannot open it, and so leaves it alone:
// Windows closes the handles of a process that ends, however it ends.

namespace qvx {
namespace {

std::string systemReason(const char* what, DWORD error) {
    char text[256] = "";
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                        MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
    std::string reason = what;
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    if (!message.empty()) reason += ": " + message;
    return reason;
}

bool writeAll(HANDLE file, std::string_view contents) {
    while (!contents.empty()) {
        const DWORD part = static_cast<DWORD>(std::min<std::size_t>(contents.size(), 1u << 30));
        DWORD wrote = 0;
        if (!WriteFile(file, contents.data(), part, &wrote, nullptr) || wrote == 0) return false;
        contents.remove_prefix(wrote);
    }
    return true;
}

// Whether path names a file that holds exactly contents.
bool holdsExactly(const std::filesystem::path& path, std::string_view contents) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool same = false;
    LARGE_INTEGER size{};
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(file, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        GetFileSizeEx(file, &size) && static_cast<std::uint64_t>(size.QuadPart) == contents.size()) {
        const std::unique_ptr<char[]> held(new char[contents.size()]);
        std::size_t filled = 0;
        while (filled < contents.size()) {
            const DWORD part = static_cast<DWORD>(std::min<std::size_t>(contents.size() - filled, 1u << 30));
            DWORD got = 0;
            if (!ReadFile(file, held.get() + filled, part, &got, nullptr) || got == 0) break;
            filled += got;
        }
        same = filled == contents.size() && std::memcmp(held.get(), contents.data(), filled) == 0;
    }
    CloseHandle(file);
    return same;
}

// Renames the open file, replacing an older one; the handle stays the only one.
DWORD renameByHandle(HANDLE file, const std::filesystem::path& path) {
    const std::wstring target = std::filesystem::absolute(path).wstring();
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(rename->FileName, target.data(), nameBytes);
    if (SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) return 0;
    return GetLastError();
}

void removeByHandle(HANDLE file) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace

FileWriteResult writeFileAtomically(const std::filesystem::path& path, std::string_view contents) {
    if (holdsExactly(path, contents)) return {true, {}};
    TemporaryFileScope scope;
    const std::filesystem::path temporary = path.parent_path() / temporaryName(path);
    const HANDLE file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {false, systemReason("cannot create file", GetLastError())};
    scope.named(temporary);
    std::string reason;
    if (!writeAll(file, contents)) {
        reason = systemReason("cannot write file", GetLastError());
        removeByHandle(file);
    } else if (const DWORD error = renameByHandle(file, path)) {
        reason = systemReason("cannot replace file", error);
        removeByHandle(file);
    }
    CloseHandle(file);
    scope.unnamed();
    return {false, reason};
}

std::size_t removeAbandonedTemporaryFiles(const std::filesystem::path& folder, std::string_view extension) {
    const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((where / L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    std::size_t removed = 0;
    do {
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
        if (!isTemporaryName(utf8FromPath(std::filesystem::path(found.cFileName)), extension)) continue;
        // Opens only when no process has it open; removed when closed.
        const HANDLE file = CreateFileW((where / found.cFileName).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        CloseHandle(file);
        ++removed;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return removed;
}

}  // namespace qvx

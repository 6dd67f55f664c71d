#include "support/file_output.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "support/file_output_steps.h"
#include "support/native_file.h"
#include "support/temporary_files.h"
#include "support/utf8_text.h"

// A temporary file is held open without sharing by its writer from its
// creation until it has been renamed (by its handle) into place, so that
// another run sweeping the folder cannot open it, and so leaves it alone:
// Windows closes the handles of a process that ends, however it ends. The
// folders themselves are held open too (see openFolderHandle), so that the
// paths the files are written by keep leading into them.

namespace qvx {
namespace {

// Renames the open file, replacing an older one when asked to; the handle
// stays the only one.
DWORD renameByHandle(HANDLE file, const std::filesystem::path& path, bool replacing) {
    const std::wstring target = std::filesystem::absolute(path).wstring();
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = replacing ? TRUE : FALSE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(rename->FileName, target.data(), nameBytes);
    // A file being replaced may be open in another run for the moment it
    // takes to compare it, or to close it after its own rename: that passes.
    constexpr int kTries = 100;
    DWORD error = 0;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(buffer.size()))) return 0;
        error = GetLastError();
        if (!replacing || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) break;
        Sleep(2);
    }
    return error;
}

void removeByHandle(HANDLE file) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace

void OutputFolder::close() {
    if (native_) CloseHandle(native_);
    native_ = nullptr;
}

namespace {

// A folder is held open without sharing its deletion, so that, while the run
// goes on, it cannot be renamed away or removed, and its path keeps leading
// to it. A reparse point (a junction, a symbolic link) is opened as itself
// when asked, so that it can be told apart.
HANDLE openFolderHandle(const std::filesystem::path& path, bool asItself) {
    const std::filesystem::path where = path.empty() ? std::filesystem::path(L".") : path;
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (asItself ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    const HANDLE handle = CreateFileW(where.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

std::wstring finalPathOf(HANDLE handle) {
    std::wstring path(512, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length + 1);
    }
}

// Whether the folder open as child is reached from the one open as parent by
// name alone, with no link of any kind between them: a reparse point the
// attributes do not show (Wine shows the host's links as plain folders) is
// told by the path the system resolved.
bool directlyInside(HANDLE parent, HANDLE child, const std::filesystem::path& name) {
    std::wstring expected = finalPathOf(parent);
    const std::wstring found = finalPathOf(child);
    if (expected.empty() || found.empty()) return true;  // nothing to tell by
    if (expected.back() != L'\\') expected += L'\\';
    expected += name.native();
    return CompareStringOrdinal(expected.c_str(), static_cast<int>(expected.size()), found.c_str(),
                                static_cast<int>(found.size()), TRUE) == CSTR_EQUAL;
}

bool sameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
}

}  // namespace

StepResult OutputFolder::open(const std::filesystem::path& path) {
    close();
    path_ = path;
    native_ = openFolderHandle(path, false);
    return native_ ? StepResult() : StepResult::failed(systemReason("cannot open folder", GetLastError()));
}

StepResult OutputFolder::openSubfolder(const OutputFolder& parent, const std::filesystem::path& name,
                                       const std::filesystem::path& path) {
    close();
    path_ = path;
    name_ = name;
    parent_ = &parent;
    const std::filesystem::path full = parent.path_ / name;
    made_ = CreateDirectoryW(full.c_str(), nullptr) != 0;
    const DWORD madeError = made_ ? 0 : GetLastError();
    native_ = openFolderHandle(full, true);
    if (!native_) {
        const DWORD openError = GetLastError();
        if (madeError != 0 && madeError != ERROR_ALREADY_EXISTS)
            return StepResult::failed(systemReason("cannot create folder", madeError));
        const DWORD attributes = GetFileAttributesW(full.c_str());
        // A name that is there to be made but not to be opened leads nowhere.
        const bool leadsNowhere = madeError == ERROR_ALREADY_EXISTS &&
                                  (openError == ERROR_FILE_NOT_FOUND || openError == ERROR_PATH_NOT_FOUND);
        if ((attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) || leadsNowhere)
            return StepResult::failed(utf8FromPath(path) + " is a link; not followed");
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return StepResult::failed(utf8FromPath(path) + " is not a folder");
        return StepResult::failed(systemReason("cannot create folder", openError));
    }
    BY_HANDLE_FILE_INFORMATION info{};
    std::string problem;
    if (!GetFileInformationByHandle(native_, &info))
        problem = systemReason("cannot create folder", GetLastError());
    else if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !directlyInside(parent.native_, native_, name))
        problem = utf8FromPath(path) + " is a link; not followed";
    else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        problem = utf8FromPath(path) + " is not a folder";
    if (problem.empty()) return {};
    close();
    return StepResult::failed(std::move(problem));
}

bool OutputFolder::stillInPlace() const {
    if (!native_) return false;
    const HANDLE now = openFolderHandle(parent_ ? parent_->path_ / name_ : path_, parent_ != nullptr);
    if (!now) return false;
    const bool same = sameFile(now, native_);
    CloseHandle(now);
    return same && (!parent_ || parent_->stillInPlace());
}

namespace file_steps {

void OlderFile::hold(void* file) {
    if (native_) CloseHandle(native_);
    native_ = file;
}

// The older file is closed at once: one that this process holds open could
// not be renamed over.
Existing compareWithExisting(const OutputFolder& folder, const std::filesystem::path& name, std::string_view contents,
                             OlderFile&) {
    const std::filesystem::path path = folder.path() / name;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? Existing::None : Existing::Different;
    }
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
    return same ? Existing::Same : Existing::Different;
}

NewFile::~NewFile() {
    if (handle_) {
        if (!placed_) removeByHandle(handle_);
        CloseHandle(handle_);
    }
    if (scope_) scope_->unnamed();
}

StepResult NewFile::create(const std::filesystem::path& name, std::string_view contents) {
    temporary_ = temporaryName(name);
    // Created without sharing: the sweep of another run cannot open it.
    scope_.emplace();
    scope_->named(folder_, temporary_);
    const HANDLE file = CreateFileW((folder_.path() / temporary_).c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return StepResult::failed(systemReason("cannot create file", GetLastError()));
    handle_ = file;
    return writeAll(handle_, contents);
}

StepResult NewFile::linkIfFree(const std::filesystem::path& name, bool& placed) {
    const DWORD error = renameByHandle(handle_, folder_.path() / name, false);
    placed = placed_ = error == 0;
    if (error == 0 || error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return {};
    return StepResult::failed(systemReason("cannot replace file", error));
}

StepResult NewFile::replace(const std::filesystem::path& name) {
    if (const DWORD error = renameByHandle(handle_, folder_.path() / name, true))
        return StepResult::failed(systemReason("cannot replace file", error));
    placed_ = true;
    return {};
}

StepResult openFolderOf(const std::filesystem::path& path, OutputFolder& folder) {
    if (folder.open(path.parent_path()).ok()) return {};
    return StepResult::failed(systemReason("cannot create file", GetLastError()));
}

bool listFolder(const OutputFolder& folder, const std::function<void(const FolderEntry&)>& each) {
    const std::filesystem::path& where = folder.path().empty() ? std::filesystem::path(L".") : folder.path();
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((where / L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    do {
        const std::string utf8Name = utf8FromPath(std::filesystem::path(found.cFileName));
        const bool plainFile = !(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
        each(FolderEntry{found.cFileName, utf8Name, plainFile});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
}

bool removeIfAbandoned(const OutputFolder& folder, const FolderEntry& entry, bool) {
    const std::filesystem::path& where = folder.path().empty() ? std::filesystem::path(L".") : folder.path();
    // Opens only when no process has it open; removed when closed.
    const HANDLE file = CreateFileW((where / entry.name).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

}  // namespace file_steps

void removeTemporaryFile(const OutputFolder& folder, const std::filesystem::path& name) {
    DeleteFileW((folder.path() / name).c_str());
}

}  // namespace qvx

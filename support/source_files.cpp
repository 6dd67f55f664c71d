#include "support/source_files.h"

#include <algorithm>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

#include "support/ascii_text.h"
#include "support/natural_order.h"
#include "support/utf8_text.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

// The extension in ASCII lower case; for a name that is only an extension
// (".fxb"), which the library counts as a stem, that name.
std::string lowerExtension(const fs::path& path) {
    std::string extension = utf8FromPath(path.extension());
    if (extension.empty()) {
        const std::string name = utf8FromPath(path.filename());
        if (name.size() > 1 && name[0] == '.' && name.find('.', 1) == std::string::npos) extension = name;
    }
    return asciiLower(extension);
}

#ifdef _WIN32
// Where a folder really is, links resolved; empty when it cannot be opened.
std::wstring finalPath(const fs::path& folder) {
    const HANDLE handle =
        CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return L"";
    std::wstring path(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (length >= path.size()) {
        path.resize(length + 1);
        length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    }
    CloseHandle(handle);
    path.resize(length < path.size() ? length : 0);
    return path;
}
#endif

// A subfolder reached through a link. The library tells links apart on
// POSIX only; on Windows a symbolic link or a junction is a reparse point,
// and a folder whose real place is not its parent's and its own name was
// reached through a link the attributes do not show (Wine shows the host's
// links as plain folders).
bool isLinkedFolder(const fs::directory_entry& entry) {
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(entry.path().c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    std::wstring expected = finalPath(entry.path().parent_path());
    const std::wstring found = finalPath(entry.path());
    if (expected.empty() || found.empty()) return false;  // the scan itself says why it cannot go in
    if (expected.back() != L'\\') expected += L'\\';
    expected += entry.path().filename().wstring();
    return CompareStringOrdinal(found.c_str(), static_cast<int>(found.size()), expected.c_str(),
                                static_cast<int>(expected.size()), TRUE) != CSTR_EQUAL;
#else
    std::error_code error;
    return entry.is_symlink(error);
#endif
}

std::string folderReadReason(const std::error_code& code) { return "cannot read folder: " + code.message(); }

bool byPath(const SkippedFolder& a, const SkippedFolder& b) { return naturalPathLess(a.path, b.path); }

// One folder's entries; its subfolders are scanned after it, from a list
// rather than by recursion, so that a deep tree needs no deep stack.
void scanOne(const fs::path& folder, bool recursive, bool isArgument, FolderScan& scan,
             std::vector<fs::path>& subfolders) {
    std::error_code code;
    fs::directory_iterator entries(folder, code);
    for (const fs::directory_iterator end; !code && entries != end; entries.increment(code)) {
        const fs::directory_entry& entry = *entries;
        std::error_code typeError;
        const bool isFolder = entry.is_directory(typeError);  // through a link
        if (!isFolder) {
            if (isSourceFile(entry.path()))
                scan.files.push_back(entry.path());
            else
                scan.otherFiles.push_back(entry.path());
            continue;
        }
        if (!recursive) continue;
        if (isLinkedFolder(entry))
            scan.linkedFolders.push_back({entry.path(), kLinkedFolderReason});
        else
            subfolders.push_back(entry.path());
    }
    if (!code) return;
    if (isArgument)
        scan.error = folderReadReason(code);
    else
        scan.unreadable.push_back({folder, folderReadReason(code)});
}

}  // namespace

bool isSourceFile(const fs::path& path) {
    const std::string extension = lowerExtension(path);
    return extension == ".fxb" || extension == ".fxp";
}

bool isBankFile(const fs::path& path) { return lowerExtension(path) == ".fxb"; }

FolderScan scanFolder(const fs::path& folder, bool recursive) {
    FolderScan scan;
    std::vector<fs::path> subfolders;
    scanOne(folder, recursive, true, scan, subfolders);
    while (!subfolders.empty()) {
        const fs::path next = std::move(subfolders.back());
        subfolders.pop_back();
        scanOne(next, recursive, false, scan, subfolders);
    }
    std::sort(scan.files.begin(), scan.files.end(), naturalPathLess);
    std::sort(scan.unreadable.begin(), scan.unreadable.end(), byPath);
    std::sort(scan.linkedFolders.begin(), scan.linkedFolders.end(), byPath);
    return scan;
}

}  // namespace qvx

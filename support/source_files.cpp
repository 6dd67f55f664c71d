#include "support/source_files.h"

#include <algorithm>
#include <system_error>

#include "support/name_helpers.h"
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
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension;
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
            if (isSourceFile(entry.path())) scan.files.push_back(entry.path());
            continue;
        }
        if (!recursive) continue;
        if (entry.is_symlink(typeError))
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

std::vector<fs::path> sourceFilesIn(const fs::path& folder, std::string& error) {
    FolderScan scan = scanFolder(folder, false);
    error = std::move(scan.error);
    return std::move(scan.files);
}

}  // namespace qvx

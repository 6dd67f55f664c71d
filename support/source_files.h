#pragma once

// Which files a folder stands for, as the command line takes a folder and
// the editor takes a folder dropped onto it: the same files, in the same
// order.

#include <filesystem>
#include <string>
#include <vector>

namespace qvx {

// A bank (*.fxb) or a program file (*.fxp), by its extension in any case; a
// file named just ".fxb" or ".fxp" is one too.
bool isSourceFile(const std::filesystem::path& path);
// A bank (*.fxb) alone.
bool isBankFile(const std::filesystem::path& path);

// A subfolder that a scan did not take files from, and why.
struct SkippedFolder {
    std::filesystem::path path;
    std::string reason;
};

// What a folder holds for a run.
struct FolderScan {
    // The bank and program files, in the order file managers show them
    // ("bank 2" before "bank 10", naturalPathLess): that order decides which
    // program gets " 2". Anything named like a bank but not a folder is
    // taken, so that a pipe, a broken link or a link loop is named and
    // refused later.
    std::vector<std::filesystem::path> files;
    // The other files the scan met (read-me texts, pictures, zips), in no
    // particular order: not taken, so that a summary can say what was left out.
    std::vector<std::filesystem::path> otherFiles;
    // Why the folder itself could not be read (to the end), or empty.
    std::string error;
    // Subfolders that could not be read: a problem of the run.
    std::vector<SkippedFolder> unreadable;
    // Links to folders met while descending: left out, not followed (as find
    // and rsync do), so that no folder is taken twice and no loop is walked.
    std::vector<SkippedFolder> linkedFolders;
};

inline constexpr const char* kLinkedFolderReason = "a link to a folder; left out, not followed";

// The scan of a folder and, when recursive, of its subfolders. Without
// recursive, subfolders (and links to them) are not looked into.
[[nodiscard]] FolderScan scanFolder(const std::filesystem::path& folder, bool recursive);

}  // namespace qvx

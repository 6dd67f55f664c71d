#pragma once

// Where a patch file's text ends up: its folder is created first, the file
// appears whole or not at all, and a folder that goes away during a run is
// told apart from a file that could not be written.

#include <filesystem>
#include <string>
#include <string_view>

namespace qvx {

// Creates folder with its parents. Returns an empty text when it is there
// afterwards (and for the empty path, the current folder), otherwise why not.
std::string createPatchFolder(const std::filesystem::path& folder);

// Writes a patch file's text beside path and moves it into place, replacing
// an older file. Returns an empty text on success, otherwise what went wrong.
std::string writeRepatchFile(const std::filesystem::path& path, std::string_view text);

// Whether folder (the current folder when empty) still is one.
bool folderExists(const std::filesystem::path& folder);

// What the files meant for a folder that is gone are told.
std::string vanishedFolderReason(const std::filesystem::path& folder, bool isExportFolder);

}  // namespace qvx

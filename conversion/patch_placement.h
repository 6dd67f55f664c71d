#pragma once

// Where a patch file's text ends up: its folder is created first and swept
// of what earlier runs that were killed left, the file appears whole or not
// at all and is not touched when it already holds the text, and a folder
// that goes away during a run is told apart from a file that could not be
// written.

#include <filesystem>
#include <string>
#include <string_view>

#include "support/file_output.h"

namespace qvx {

// Creates folder with its parents. Returns an empty text when it is there
// afterwards (and for the empty path, the current folder), otherwise why not.
std::string createPatchFolder(const std::filesystem::path& folder);

// Removes the temporary patch files that runs which ended before they could
// rename them left in folder; those of runs still going are kept.
void removeAbandonedPatchFiles(const std::filesystem::path& folder);

// Writes a patch file's text beside path and moves it into place, replacing
// an older file with other bytes; a file that already holds exactly text is
// left untouched. The error is empty on success, otherwise what went wrong.
FileWriteResult writeRepatchFile(const std::filesystem::path& path, std::string_view text);

// Whether folder (the current folder when empty) still is one.
bool folderExists(const std::filesystem::path& folder);

// What the files meant for a folder that is gone are told.
std::string vanishedFolderReason(const std::filesystem::path& folder, bool isExportFolder);

}  // namespace qvx

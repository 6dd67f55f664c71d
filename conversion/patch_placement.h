#pragma once

// Where a patch file's text ends up: its folder is opened once (created
// first when missing) and swept of what earlier runs that were killed left,
// the file appears whole or not at all in that folder and is not touched
// when it already holds the text, and a folder that goes away during a run
// is told apart from a file that could not be written.

#include <filesystem>
#include <string>
#include <string_view>

#include "support/file_output.h"

namespace qvx {

// Opens the export folder, creating it with its parents. Returns an empty
// text when it is open afterwards (the current folder for the empty path),
// otherwise why not.
std::string openExportFolder(const std::filesystem::path& path, OutputFolder& folder);

// Opens a bank's own folder name inside the export folder, creating it; one
// that is a link is not followed. path is how the user sees it.
std::string openBankFolder(const OutputFolder& exportFolder, const std::filesystem::path& name,
                           const std::filesystem::path& path, OutputFolder& folder);

// Removes the temporary patch files that runs which ended before they could
// rename them left in folder (those of runs still going are kept), and lists
// what else it holds. A folder the run made itself is empty: it is neither
// swept nor listed.
void sweepAndList(const OutputFolder& folder, FolderListing& listing);

// Writes a patch file's text under name in folder, replacing an older file
// with other bytes; a file that already holds exactly text is left
// untouched. The error is empty on success, otherwise what went wrong.
FileWriteResult writeRepatchFile(const OutputFolder& folder, const FolderListing& listing,
                                 const std::filesystem::path& name, std::string_view text);
FileWriteResult writeRepatchFile(const std::filesystem::path& path, std::string_view text);

// What the files meant for a folder that is gone are told.
std::string vanishedFolderReason(const std::filesystem::path& folder, bool isExportFolder);

}  // namespace qvx

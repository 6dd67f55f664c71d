#pragma once

// The listing of -l: one row per program, tab-separated.

#include <filesystem>
#include <iosfwd>

#include "conversion/run_report.h"

namespace qvx::cli {

// A patch file's path as a listing gives it: relative to the export folder.
std::filesystem::path inExportFolder(const std::filesystem::path& file, const std::filesystem::path& exportFolder);

// One line per program: file, number, stored name, saved version, file name,
// and with sameAs the file of an earlier patch with the same text, if any.
// Paths are shown as shownPath shows them, and a stored name with a control
// character is quoted likewise, so that every program is one row.
void printListing(std::ostream& out, const RunReport& report, const std::filesystem::path& exportFolder,
                  bool sameAs = false);

}  // namespace qvx::cli

#pragma once

// A zip archive on the command line stands for its bank and program entries.

#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <vector>

#include "cli/json_report.h"
#include "conversion/archive_inputs.h"

namespace qvx::cli {

// When path is a zip archive (a regular file named *.zip): lists it (with up
// to jobs threads), appends the inputs of its entries (or the archive itself,
// refused with the reason it gives nothing), records it in the request, names
// on err the entries that are left out and named, and gives true; leaves
// everything as it is for any other path. The entries left out as problems
// (RunReport::leftOut) are appended to leftOutProblems.
bool takeArchiveArgument(const std::filesystem::path& path, unsigned jobs, std::vector<RunInput>& inputs,
                         ReportRequest& request, std::ostream& err, std::vector<RunProblem>& leftOutProblems);

// The archives that entry arguments run through, each listed once.
using ListedArchives = std::map<std::filesystem::path, std::shared_ptr<const ListedArchive>>;

// When path is not a file but names an entry inside a zip archive, as
// messages show one ("pack.zip/Leads/Acid.fxb"): appends the input of that
// entry (refused when the archive gives nothing or has no source of that
// name) and gives true; leaves everything as it is for any other path.
bool takeArchiveEntryArgument(const std::filesystem::path& path, unsigned jobs, std::vector<RunInput>& inputs,
                              ListedArchives& listed);

}  // namespace qvx::cli

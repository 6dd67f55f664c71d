#pragma once

// A zip archive on the command line stands for its bank and program entries.

#include <filesystem>
#include <iosfwd>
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

}  // namespace qvx::cli

#pragma once

// A zip archive on the command line stands for its bank and program entries.

#include <filesystem>
#include <iosfwd>
#include <vector>

#include "cli/json_report.h"

namespace qvx::cli {

// When path is a zip archive (a regular file named *.zip): appends the
// inputs of its entries, records it in the request, says on err why it is
// refused or which archives inside it are left out, and gives true; leaves
// everything as it is for any other path. complete turns false when the
// archive gave nothing.
bool takeArchiveArgument(const std::filesystem::path& path, std::vector<std::filesystem::path>& inputs,
                         ReportRequest& request, std::ostream& err, bool& complete);

}  // namespace qvx::cli

#pragma once

#include <iosfwd>
#include <string>

#include "conversion/conversion_run.h"

namespace qvx::cli {

// "3 banks, 384 patches written to OUT", with the refused and failed counts
// appended when there are any.
std::string summaryLine(const RunReport& report, const std::filesystem::path& exportFolder);

// One line per program: file, number, stored name, saved version, file name.
void printListing(std::ostream& out, const RunReport& report, const std::filesystem::path& exportFolder);

// "qvxconvert: PATH: reason" lines for refused inputs and unwritten files.
void printDiagnostics(std::ostream& err, const RunReport& report);

}  // namespace qvx::cli

#pragma once

// What the command says of a finished run: the summary line on standard
// output and the diagnostics on standard error.

#include <filesystem>
#include <iosfwd>
#include <string>

#include "conversion/run_report.h"

namespace qvx::cli {

// "3 banks, 384 patches written to OUT" (or "... up to date in OUT", or
// "... written to OUT, 128 unchanged"), with the identical patches skipped,
// and the refused, failed and duplicate counts appended when there are any.
std::string summaryLine(const RunReport& report, const std::filesystem::path& exportFolder);

// "qvxconvert: PATH: reason" lines for refused inputs and unwritten files.
// A reason shared by many files (a full disk) is shown for the first few,
// then once with the number of the others. Then a line for each warning
// about an input, which does not make the run incomplete.
void printDiagnostics(std::ostream& err, const RunReport& report);

}  // namespace qvx::cli

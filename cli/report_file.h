#pragma once

// Where --report FILE puts the report. A file that exists and is not a
// regular file (a device such as /dev/null, a FIFO, a link such as
// /dev/stdout or a shell's process substitution) is written in place, as a
// shell's ">" writes it; anything else is written whole or not at all, and
// a bank or program is never taken for the report.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/step_result.h"

namespace qvx::cli {

// What a run reads and writes, which the report must not replace: the files
// it reads (a zip archive itself, not its entries) and its export folder, in
// which it writes patches (with perBank, in its subfolders).
struct ReportNeighbours {
    std::vector<std::filesystem::path> readFiles;
    std::filesystem::path exportFolder;  // empty for the current folder
    bool perBank = false;
};

// Whether file may receive the report, or why not, said of it as a usage
// error does ("banks/a.fxb is one of the inputs"): it must not be one of the
// files read, however named, the export folder, a patch file (or the
// temporary file of one) that the run writes or would write, an existing
// file that starts as a bank or program does ("CcnK"), or a folder. Checked
// before anything is converted.
StepResult checkReportFile(const std::filesystem::path& file, const ReportNeighbours& run);

// Writes the report; a failure says why it could not be written. Where the
// file is the standard output or error itself (/dev/stdout), the report
// follows what was printed there.
StepResult writeReportFile(const std::filesystem::path& file, std::string_view document);

}  // namespace qvx::cli

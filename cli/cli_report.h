#pragma once

#include <chrono>
#include <iosfwd>
#include <string>
#include <string_view>

#include "conversion/conversion_run.h"

namespace qvx::cli {

// A text in single quotes, with quotes, backslashes and control characters
// escaped as in C: "'-'", "''".
std::string quotedText(std::string_view text);

// A path as messages show it: as it is, or quoted when it would not be seen
// for what it is (empty, blanks at either end, control characters).
std::string shownPath(const std::filesystem::path& path);

// A patch file's path as a listing gives it: relative to the export folder.
std::filesystem::path inExportFolder(const std::filesystem::path& file, const std::filesystem::path& exportFolder);

// "3 banks, 384 patches written to OUT" (or "... up to date in OUT", or
// "... written to OUT, 128 unchanged"), with the identical patches skipped,
// and the refused, failed and duplicate counts appended when there are any.
std::string summaryLine(const RunReport& report, const std::filesystem::path& exportFolder);

// One line per program: file, number, stored name, saved version, file name,
// and with sameAs the file of an earlier patch with the same text, if any.
// Paths are shown as shownPath shows them, and a stored name with a control
// character is quoted likewise, so that every program is one row.
void printListing(std::ostream& out, const RunReport& report, const std::filesystem::path& exportFolder,
                  bool sameAs = false);

// "qvxconvert: PATH: reason" lines for refused inputs and unwritten files.
// A reason shared by many files (a full disk) is shown for the first few,
// then once with the number of the others. Then a line for each warning
// about an input, which does not make the run incomplete.
void printDiagnostics(std::ostream& err, const RunReport& report);

// "[ 12/200] 1536 patches  bank.fxb" on one terminal line, redrawn at most
// ten times a second (and for the last input), so that a long run shows a
// steady line rather than a flicker. The line is cut and padded by
// characters, so that a name in any script keeps the line's width.
class ProgressLine {
public:
    explicit ProgressLine(std::ostream& terminal) : terminal_(terminal) {}
    void update(const InputOutcome& input, std::size_t done, std::size_t total);
    void clear();

private:
    std::ostream& terminal_;
    std::size_t patches_ = 0;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point lastDrawn_{};
};

}  // namespace qvx::cli

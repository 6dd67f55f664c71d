#pragma once

// The words with which the command line and the plug-in tell the outcome of
// a run, written once for both: counts into sentences, and which of many
// problems are shown.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion/run_report.h"

namespace qvx {

// "1 patch", "2 patches": a count with the word that fits it.
std::string counted(std::size_t count, std::string_view one, std::string_view many);

// Where the patches are: "384 patches written to OUT"; "384 patches up to
// date in OUT" when every file already held its text; "256 patches written to
// OUT, 128 unchanged" when some did; "0 patches written" when no patch went
// anywhere (the folder may not exist).
std::string patchesInPlaceText(const RunCounts& counts, const std::string& folder);

// A run's problems as they are shown: at most three for each reason, in the
// order they came, and then, for each reason that had more, how many more
// ("125 more: cannot create file: Permission denied"), so that a read-only
// folder does not bury every other problem under one line per file.
inline constexpr std::size_t kShownPerReason = 3;
struct ShownProblems {
    std::vector<RunProblem> shown;
    std::vector<std::pair<std::string, std::size_t>> more;  // reason, how many more
};
ShownProblems problemsToShow(const RunReport& report);

// "125 more: REASON".
std::string moreText(const std::string& reason, std::size_t count);

}  // namespace qvx

#include "report/run_summary.h"

#include <unordered_map>

namespace qvx {

std::string counted(std::size_t count, std::string_view one, std::string_view many) {
    std::string text = std::to_string(count);
    text += ' ';
    text += count == 1 ? one : many;
    return text;
}

std::string patchesInPlaceText(const RunCounts& counts, const std::string& folder) {
    if (counts.written == 0 && counts.unchanged > 0)
        return counted(counts.unchanged, "patch", "patches") + " up to date in " + folder;
    // Where no patch went anywhere, the folder is not named: it may never
    // have been made, and naming it would say that something is there.
    if (counts.written == 0 && counts.unchanged == 0 && counts.failed == 0) return "0 patches written";
    std::string text = counted(counts.written, "patch", "patches") + " written to " + folder;
    if (counts.unchanged > 0) text += ", " + std::to_string(counts.unchanged) + " unchanged";
    return text;
}

ShownProblems problemsToShow(const RunReport& report) {
    ShownProblems result;
    std::unordered_map<std::string, std::size_t> seen;
    std::vector<std::string> repeated;  // in order of first appearance
    for (RunProblem& problem : report.problems()) {
        const std::size_t count = ++seen[problem.reason];
        if (count == kShownPerReason + 1) repeated.push_back(problem.reason);
        if (count <= kShownPerReason) result.shown.push_back(std::move(problem));
    }
    for (const std::string& reason : repeated) result.more.emplace_back(reason, seen[reason] - kShownPerReason);
    return result;
}

std::string moreText(const std::string& reason, std::size_t count) {
    return std::to_string(count) + " more: " + reason;
}

}  // namespace qvx

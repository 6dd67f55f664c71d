#include "cli/run_messages.h"

#include <ostream>
#include <vector>

#include "cli/quoting.h"
#include "report/run_summary.h"

namespace qvx::cli {
namespace {

std::string displayPath(const std::filesystem::path& path) { return path.empty() ? std::string(".") : shownPath(path); }

}  // namespace

std::string summaryLine(const RunReport& report, const std::filesystem::path& exportFolder) {
    const RunCounts counts = report.counts();
    std::vector<std::string> sources;
    if (counts.banks > 0 || counts.programFiles == 0) sources.push_back(counted(counts.banks, "bank", "banks"));
    if (counts.programFiles > 0) sources.push_back(counted(counts.programFiles, "program file", "program files"));

    std::string line = sources[0];
    if (sources.size() > 1) line += " and " + sources[1];
    line += ", " + patchesInPlaceText(counts, displayPath(exportFolder));
    if (counts.identical > 0)
        line += ", " + counted(counts.identical, "identical patch", "identical patches") + " skipped";

    std::vector<std::string> notes;  // what did not go as asked
    if (counts.refused > 0) notes.push_back(counted(counts.refused, "file refused", "files refused"));
    if (counts.failed > 0) notes.push_back(counted(counts.failed, "patch not written", "patches not written"));
    if (counts.leftOut > 0) notes.push_back(counted(counts.leftOut, "entry left out", "entries left out"));
    if (counts.duplicates > 0) notes.push_back(counted(counts.duplicates, "file given twice", "files given twice"));
    for (std::size_t i = 0; i < notes.size(); ++i) line += (i == 0 ? "; " : ", ") + notes[i];
    return line;
}

void printDiagnostics(std::ostream& err, const RunReport& report) {
    const ShownProblems problems = problemsToShow(report);
    for (const RunProblem& problem : problems.shown) {
        err << "qvxconvert: ";
        if (problem.hasSubject) err << shownPath(problem.subject) << ": ";
        err << problem.reason << '\n';
    }
    for (const auto& [reason, count] : problems.more) err << "qvxconvert: " << moreText(reason, count) << '\n';
    for (const RunProblem& warning : report.warnings())
        err << "qvxconvert: " << shownPath(warning.subject) << ": " << warning.reason << '\n';
}

}  // namespace qvx::cli

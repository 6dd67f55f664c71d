#include "cli/cli_report.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <vector>

#include "conversion/number_text.h"
#include "support/utf8_text.h"

namespace qvx::cli {
namespace {

std::string displayPath(const std::filesystem::path& path) {
    return path.empty() ? std::string(".") : utf8FromPath(path);
}

constexpr std::size_t kProgressWidth = 78;

}  // namespace

std::string summaryLine(const RunReport& report, const std::filesystem::path& exportFolder) {
    const RunCounts counts = report.counts();
    std::vector<std::string> sources;
    if (counts.banks > 0 || counts.programFiles == 0) sources.push_back(counted(counts.banks, "bank", "banks"));
    if (counts.programFiles > 0) sources.push_back(counted(counts.programFiles, "program file", "program files"));

    std::string line = sources[0];
    if (sources.size() > 1) line += " and " + sources[1];
    line += ", " + patchesInPlaceText(counts, displayPath(exportFolder));

    std::vector<std::string> problems;
    if (counts.refused > 0) problems.push_back(counted(counts.refused, "file refused", "files refused"));
    if (counts.failed > 0) problems.push_back(counted(counts.failed, "patch not written", "patches not written"));
    for (std::size_t i = 0; i < problems.size(); ++i) line += (i == 0 ? "; " : ", ") + problems[i];
    return line;
}

void printListing(std::ostream& out, const RunReport& report, const std::filesystem::path& exportFolder) {
    out << "file\tprogram\tname\tversion\tpatch\n";
    for (const InputOutcome& input : report.inputs) {
        for (const ProgramOutcome& program : input.programs) {
            const std::filesystem::path patch =
                exportFolder.empty() ? program.file : program.file.lexically_relative(exportFolder);
            out << utf8FromPath(input.path) << '\t' << program.number << '\t' << program.storedName << '\t'
                << numberText(program.savedVersion) << '\t' << utf8FromPath(patch) << '\n';
        }
    }
}

void printDiagnostics(std::ostream& err, const RunReport& report) {
    constexpr std::size_t kShownPerReason = 3;
    std::map<std::string, std::size_t> seen;
    std::vector<std::string> repeated;  // in order of first appearance
    for (const RunProblem& problem : report.problems()) {
        const std::size_t count = ++seen[problem.reason];
        if (count == kShownPerReason + 1) repeated.push_back(problem.reason);
        if (count > kShownPerReason) continue;
        err << "qvxconvert: ";
        if (!problem.subject.empty()) err << utf8FromPath(problem.subject) << ": ";
        err << problem.reason << '\n';
    }
    for (const std::string& reason : repeated)
        err << "qvxconvert: " << seen[reason] - kShownPerReason << " more: " << reason << '\n';
    for (const RunProblem& warning : report.warnings())
        err << "qvxconvert: " << warning.subject.string() << ": " << warning.reason << '\n';
}

void ProgressLine::update(const InputOutcome& input, std::size_t done, std::size_t total) {
    patches_ += input.written + input.unchanged;
    const auto now = std::chrono::steady_clock::now();
    if (done != total && drawn_ && now - lastDrawn_ < std::chrono::milliseconds(100)) return;
    lastDrawn_ = now;
    drawn_ = true;
    const std::string count = std::to_string(total);
    const std::string doneCount = std::to_string(done);
    std::string line = "[";
    line.append(count.size() - std::min(count.size(), doneCount.size()), ' ');
    line += doneCount;
    line += '/';
    line += count;
    line += "] ";
    line += std::to_string(patches_);
    line += patches_ == 1 ? " patch  " : " patches  ";
    line += utf8FromPath(input.path.filename());
    // Padded, so that a shorter line covers the one before; no terminal codes.
    line = std::string(utf8Prefix(line, kProgressWidth));
    line.append(kProgressWidth - utf8CharacterCount(line), ' ');
    terminal_ << '\r' << line << std::flush;
}

void ProgressLine::clear() {
    if (!drawn_) return;
    terminal_ << '\r' << std::string(kProgressWidth, ' ') << '\r' << std::flush;
}

}  // namespace qvx::cli

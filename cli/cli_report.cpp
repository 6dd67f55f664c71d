#include "cli/cli_report.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <vector>

#include "conversion/number_text.h"
#include "report/run_summary.h"
#include "support/name_helpers.h"
#include "support/utf8_text.h"

namespace qvx::cli {
namespace {

std::string displayPath(const std::filesystem::path& path) { return path.empty() ? std::string(".") : shownPath(path); }

constexpr std::size_t kProgressWidth = 78;

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool hasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return isControl(static_cast<unsigned char>(c)); });
}

// A stored name as the listing shows it: quoted as a path is when a control
// character (a tab, a line break) would break its row, or when it starts
// with a quote and could be taken for a quoted name.
std::string shownName(std::string_view name) {
    return hasControl(name) || name.starts_with('\'') ? quotedText(name) : std::string(name);
}

}  // namespace

std::string quotedText(std::string_view text) {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string result = "'";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': result += "\\\\"; break;
        case '\'': result += "\\'"; break;
        case '\n': result += "\\n"; break;
        case '\t': result += "\\t"; break;
        case '\r': result += "\\r"; break;
        default:
            if (isControl(byte)) {
                result += "\\x";
                result += kHexDigits[byte >> 4];
                result += kHexDigits[byte & 0xF];
            } else {
                result += c;
            }
        }
    }
    return result + "'";
}

std::string shownPath(const std::filesystem::path& path) {
    const std::string text = utf8FromPath(path);
    const bool plain =
        !text.empty() && text.front() != ' ' && text.front() != '\'' && text.back() != ' ' && !hasControl(text);
    return plain ? text : quotedText(text);
}

std::filesystem::path inExportFolder(const std::filesystem::path& file, const std::filesystem::path& exportFolder) {
    return exportFolder.empty() ? file : file.lexically_relative(exportFolder);
}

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
    if (counts.duplicates > 0) notes.push_back(counted(counts.duplicates, "file given twice", "files given twice"));
    for (std::size_t i = 0; i < notes.size(); ++i) line += (i == 0 ? "; " : ", ") + notes[i];
    return line;
}

void printListing(std::ostream& out, const RunReport& report, const std::filesystem::path& exportFolder, bool sameAs) {
    out << "file\tprogram\tname\tversion\tpatch" << (sameAs ? "\tsame as\n" : "\n");
    for (const InputOutcome& input : report.inputs) {
        for (const ProgramOutcome& program : input.programs) {
            out << shownPath(input.path) << '\t' << program.number << '\t' << shownName(program.storedName) << '\t'
                << numberText(program.savedVersion) << '\t' << shownPath(inExportFolder(program.file, exportFolder));
            if (sameAs)
                out << '\t' << (program.sameAs.empty() ? "" : shownPath(inExportFolder(program.sameAs, exportFolder)));
            out << '\n';
        }
    }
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

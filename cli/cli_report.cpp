#include "cli/cli_report.h"

#include <ostream>
#include <vector>

#include "conversion/number_text.h"

namespace qvx::cli {
namespace {

std::string counted(std::size_t count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

std::string displayPath(const std::filesystem::path& path) {
    return path.empty() ? std::string(".") : path.string();
}

}  // namespace

std::string summaryLine(const RunReport& report, const std::filesystem::path& exportFolder) {
    const std::size_t banks = report.countInputs(InputStatus::Converted, SourceKind::Bank);
    const std::size_t programFiles = report.countInputs(InputStatus::Converted, SourceKind::Program);
    std::vector<std::string> sources;
    if (banks > 0 || programFiles == 0) sources.push_back(counted(banks, "bank", "banks"));
    if (programFiles > 0) sources.push_back(counted(programFiles, "program file", "program files"));

    std::string line = sources[0];
    if (sources.size() > 1) line += " and " + sources[1];
    line += ", " + counted(report.writtenFiles(), "patch", "patches") + " written to " + displayPath(exportFolder);

    std::vector<std::string> problems;
    if (const std::size_t refused = report.countInputs(InputStatus::Refused))
        problems.push_back(counted(refused, "file refused", "files refused"));
    if (const std::size_t failed = report.failedFiles())
        problems.push_back(counted(failed, "patch not written", "patches not written"));
    for (std::size_t i = 0; i < problems.size(); ++i) line += (i == 0 ? "; " : ", ") + problems[i];
    return line;
}

void printListing(std::ostream& out, const RunReport& report, const std::filesystem::path& exportFolder) {
    out << "file\tprogram\tname\tversion\tpatch\n";
    for (const InputOutcome& input : report.inputs) {
        for (const ProgramOutcome& program : input.programs) {
            const std::filesystem::path patch =
                exportFolder.empty() ? program.file : program.file.lexically_relative(exportFolder);
            out << input.path.string() << '\t' << program.number << '\t' << program.storedName << '\t'
                << numberText(program.savedVersion) << '\t' << patch.string() << '\n';
        }
    }
}

void printDiagnostics(std::ostream& err, const RunReport& report) {
    for (const RunProblem& problem : report.problems()) {
        err << "qvxconvert: ";
        if (!problem.subject.empty()) err << problem.subject.string() << ": ";
        err << problem.reason << '\n';
    }
}

}  // namespace qvx::cli

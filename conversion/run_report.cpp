#include "conversion/run_report.h"

#include <algorithm>

namespace qvx {
namespace {

std::string patches(std::size_t count) { return std::to_string(count) + (count == 1 ? " patch" : " patches"); }

}  // namespace

std::size_t RunReport::countInputs(InputStatus status) const {
    return static_cast<std::size_t>(
        std::count_if(inputs.begin(), inputs.end(), [&](const InputOutcome& i) { return i.status == status; }));
}

std::size_t RunReport::countInputs(InputStatus status, SourceKind kind) const {
    return static_cast<std::size_t>(std::count_if(
        inputs.begin(), inputs.end(), [&](const InputOutcome& i) { return i.status == status && i.kind == kind; }));
}

std::vector<RunProblem> RunReport::problems() const {
    std::vector<RunProblem> found;
    if (!folderError.empty()) found.push_back({{}, folderError});
    for (const InputOutcome& input : inputs) {
        if (input.status == InputStatus::Refused) found.push_back({input.path, input.reason});
        if (!input.folderError.empty()) found.push_back({{}, input.folderError});
        for (const ProgramOutcome& program : input.programs)
            if (!program.error.empty() && program.error != folderError && program.error != input.folderError)
                found.push_back({program.file, program.error});
    }
    return found;
}

std::vector<RunProblem> RunReport::warnings() const {
    std::vector<RunProblem> found;
    for (const InputOutcome& input : inputs)
        for (const std::string& warning : input.warnings) found.push_back({input.path, warning});
    return found;
}

std::size_t RunReport::writtenFiles() const {
    std::size_t total = 0;
    for (const InputOutcome& input : inputs) total += input.written;
    return total;
}

std::size_t RunReport::unchangedFiles() const {
    std::size_t total = 0;
    for (const InputOutcome& input : inputs) total += input.unchanged;
    return total;
}

std::size_t RunReport::failedFiles() const {
    std::size_t total = 0;
    for (const InputOutcome& input : inputs)
        total += static_cast<std::size_t>(std::count_if(input.programs.begin(), input.programs.end(),
                                                        [](const ProgramOutcome& p) { return !p.error.empty(); }));
    return total;
}

std::string patchesInPlaceText(const RunReport& report, const std::string& folder) {
    const std::size_t written = report.writtenFiles();
    const std::size_t unchanged = report.unchangedFiles();
    if (written == 0 && unchanged > 0) return patches(unchanged) + " up to date in " + folder;
    std::string text = patches(written) + " written to " + folder;
    if (unchanged > 0) text += ", " + std::to_string(unchanged) + " unchanged";
    return text;
}

}  // namespace qvx

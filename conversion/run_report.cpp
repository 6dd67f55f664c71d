#include "conversion/run_report.h"

#include <algorithm>

namespace qvx {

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
    if (!folderError.empty()) found.push_back({{}, folderError, false});
    for (const InputOutcome& input : inputs) {
        if (input.status == InputStatus::Refused) found.push_back({input.path, input.reason});
        if (!input.folderError.empty()) found.push_back({{}, input.folderError, false});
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

std::size_t RunReport::writtenFiles() const { return counts().written; }

std::size_t RunReport::unchangedFiles() const { return counts().unchanged; }

std::size_t RunReport::identicalFiles() const { return counts().identical; }

std::size_t RunReport::failedFiles() const { return counts().failed; }

RunCounts RunReport::counts() const {
    RunCounts counts;
    counts.leftOut = leftOut.size();
    for (const InputOutcome& input : inputs) {
        if (input.status == InputStatus::Refused) ++counts.refused;
        if (input.status == InputStatus::Duplicate) ++counts.duplicates;
        if (input.status == InputStatus::Converted)
            ++(input.kind == SourceKind::Bank ? counts.banks : counts.programFiles);
        counts.written += input.written;
        counts.unchanged += input.unchanged;
        counts.identical += input.identical;
        counts.failed += static_cast<std::size_t>(std::count_if(
            input.programs.begin(), input.programs.end(), [](const ProgramOutcome& p) { return !p.error.empty(); }));
    }
    return counts;
}

}  // namespace qvx

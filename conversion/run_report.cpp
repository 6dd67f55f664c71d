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

std::size_t RunReport::writtenFiles() const {
    std::size_t total = 0;
    for (const InputOutcome& input : inputs) total += input.written;
    return total;
}

std::size_t RunReport::failedFiles() const {
    std::size_t total = 0;
    for (const InputOutcome& input : inputs)
        total += static_cast<std::size_t>(std::count_if(input.programs.begin(), input.programs.end(),
                                                        [](const ProgramOutcome& p) { return !p.error.empty(); }));
    return total;
}

}  // namespace qvx

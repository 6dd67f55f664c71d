#include "conversion/conversion_run.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "conversion/effect_conversion.h"
#include "conversion/parameter_mapping.h"
#include "conversion/repatch_writer.h"
#include "support/name_helpers.h"

namespace qvx {
namespace {

std::filesystem::path identityOf(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (error) resolved = std::filesystem::absolute(path, error);
    return error ? path : resolved;
}

// Names are handed out strictly in input order while the inputs themselves
// are read and written by several workers.
class NamingTurn {
public:
    void waitFor(std::size_t index) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return next_ == index; });
    }
    void pass() {
        {
            std::lock_guard lock(mutex_);
            ++next_;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;
};

class Run {
public:
    Run(const std::vector<std::filesystem::path>& inputs, const RunOptions& options)
        : inputs_(inputs), options_(options) {
        report_.inputs.resize(inputs.size());
    }

    RunReport execute() {
        markDuplicates();
        if (!options_.listOnly) prepareFolder(options_.exportFolder, report_.folderError);
        const auto inputCount = static_cast<unsigned>(std::max<std::size_t>(inputs_.size(), 1));
        const unsigned workers = std::clamp(options_.jobs, 1u, inputCount);
        std::vector<std::thread> threads;
        for (unsigned w = 1; w < workers; ++w) threads.emplace_back([this] { work(); });
        work();
        for (std::thread& thread : threads) thread.join();
        return std::move(report_);
    }

private:
    // The same file, however it is named: one path resolves to the other, or
    // both lead to one file (a link, another case on Windows and macOS).
    static bool sameFile(const std::filesystem::path& a, const std::filesystem::path& identityA,
                         const std::filesystem::path& b, const std::filesystem::path& identityB) {
        if (identityA == identityB) return true;
        std::error_code missing;
        return std::filesystem::equivalent(a, b, missing);
    }

    void markDuplicates() {
        std::vector<std::filesystem::path> identities;
        for (std::size_t i = 0; i < inputs_.size(); ++i) {
            InputOutcome& outcome = report_.inputs[i];
            outcome.path = inputs_[i];
            identities.push_back(identityOf(inputs_[i]));
            for (std::size_t j = 0; j < i; ++j) {
                if (report_.inputs[j].status == InputStatus::Duplicate) continue;
                if (!sameFile(inputs_[i], identities[i], inputs_[j], identities[j])) continue;
                outcome.status = InputStatus::Duplicate;
                outcome.duplicateOf = j;
                break;
            }
        }
    }

    static bool prepareFolder(const std::filesystem::path& folder, std::string& error) {
        if (folder.empty()) return true;
        std::error_code code;
        std::filesystem::create_directories(folder, code);
        if (!code && std::filesystem::is_directory(folder, code)) return true;
        error = "cannot create export folder " + folder.string() + (code ? ": " + code.message() : "");
        return false;
    }

    void work() {
        SourceFile source;
        PropertySet properties;
        for (;;) {
            const std::size_t index = next_.fetch_add(1);
            if (index >= inputs_.size()) return;
            InputOutcome& outcome = report_.inputs[index];
            if (outcome.status != InputStatus::Duplicate) {
                outcome.reason = readSourceFile(inputs_[index], source);
                outcome.status = outcome.reason.empty() ? InputStatus::Converted : InputStatus::Refused;
                if (outcome.status == InputStatus::Converted) outcome.kind = source.kind;
            }
            turn_.waitFor(index);
            std::filesystem::path folder = options_.exportFolder;
            if (outcome.status == InputStatus::Converted) folder = nameFiles(index, source);
            turn_.pass();
            if (outcome.status == InputStatus::Converted && !options_.listOnly)
                writeFiles(outcome, source, folder, properties);
            announce(outcome);
        }
    }

    // Runs in input order, one input at a time.
    std::filesystem::path nameFiles(std::size_t index, const SourceFile& source) {
        InputOutcome& outcome = report_.inputs[index];
        std::filesystem::path folder = options_.exportFolder;
        UniqueNames* names = &flatNames_;
        UniqueNames perFolder;
        if (options_.perBank) {
            folder /= folderNames_.claim(inputs_[index].stem().string(), "");
            names = &perFolder;
        }
        outcome.programs.resize(source.programs.size());
        for (std::size_t g = 0; g < source.programs.size(); ++g) {
            ProgramOutcome& program = outcome.programs[g];
            const SourceProgram& from = source.programs[g];
            program.number = static_cast<int>(g + 1);
            program.storedName = from.record.name.data();
            program.savedVersion = from.savedVersion;
            const std::string name = names->claim(programFileName(program.storedName, program.number), kPatchExtension);
            program.file = folder / (name + std::string(kPatchExtension));
        }
        return folder;
    }

    void writeFiles(InputOutcome& outcome, const SourceFile& source, const std::filesystem::path& folder,
                    PropertySet& properties) {
        if (report_.folderError.empty() && options_.perBank) prepareFolder(folder, outcome.folderError);
        const std::string& folderError = report_.folderError.empty() ? outcome.folderError : report_.folderError;
        for (std::size_t g = 0; g < source.programs.size(); ++g) {
            ProgramOutcome& program = outcome.programs[g];
            if (!folderError.empty()) {
                program.error = folderError;
                continue;
            }
            convertProgram(source.programs[g].record, properties);
            program.error = writeRepatchFile(program.file, properties, options_.productId);
            program.written = program.error.empty();
        }
    }

    void announce(const InputOutcome& outcome) {
        if (!options_.onInputDone) return;
        std::lock_guard lock(announceMutex_);
        options_.onInputDone(outcome, ++announced_, inputs_.size());
    }

    const std::vector<std::filesystem::path>& inputs_;
    const RunOptions& options_;
    RunReport report_;
    std::atomic<std::size_t> next_{0};
    NamingTurn turn_;
    UniqueNames flatNames_;
    UniqueNames folderNames_;
    std::mutex announceMutex_;
    std::size_t announced_ = 0;
};

}  // namespace

void convertProgram(const ProgramRecord& program, PropertySet& properties) {
    properties.reset();
    mapParameters(program, properties);
    convertEffects(program, properties);
}

std::size_t RunReport::countInputs(InputStatus status) const {
    return static_cast<std::size_t>(
        std::count_if(inputs.begin(), inputs.end(), [&](const InputOutcome& i) { return i.status == status; }));
}

std::size_t RunReport::countInputs(InputStatus status, SourceKind kind) const {
    return static_cast<std::size_t>(std::count_if(inputs.begin(), inputs.end(), [&](const InputOutcome& i) {
        return i.status == status && i.kind == kind;
    }));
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
    for (const InputOutcome& input : inputs)
        total += static_cast<std::size_t>(std::count_if(input.programs.begin(), input.programs.end(),
                                                        [](const ProgramOutcome& p) { return p.written; }));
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

namespace qvx {

RunReport runConversion(const std::vector<std::filesystem::path>& inputs, const RunOptions& options) {
    return Run(inputs, options).execute();
}

}  // namespace qvx

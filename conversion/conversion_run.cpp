#include "conversion/conversion_run.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "conversion/effect_conversion.h"
#include "conversion/parameter_mapping.h"
#include "conversion/patch_naming.h"
#include "conversion/repatch_writer.h"
#include "support/file_input.h"
#include "support/file_output.h"
#include "support/folder_creation.h"
#include "support/name_helpers.h"

namespace qvx {
namespace {

// Programs converted and written as one piece of work: small enough that the
// programs of a single bank keep every worker busy.
constexpr std::size_t kProgramsPerChunk = 8;
constexpr unsigned kMostJobs = 256;
// Files being written at once, whatever the jobs: more writers placing files
// into one folder only wait for each other in the file system (measured on
// ext4: a file every 33 µs with four writers, every 60 µs with fifteen),
// while the jobs beyond them go on converting.
constexpr unsigned kFilesWrittenAtOnce = 4;

std::filesystem::path identityOf(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (error) resolved = std::filesystem::absolute(path, error);
    return error ? path : resolved;
}

bool isFolder(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder.empty() ? std::filesystem::path(".") : folder, error);
}

struct FileIdentityHash {
    std::size_t operator()(const FileIdentity& id) const {
        return std::hash<std::uint64_t>{}(id.file * 0x9E3779B97F4A7C15ull ^ id.device);
    }
};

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

// Lets a limited number of threads in at a time.
class Gate {
public:
    explicit Gate(unsigned places) : free_(places) {}
    void enter() {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return free_ > 0; });
        --free_;
    }
    void leave() {
        {
            std::lock_guard lock(mutex_);
            ++free_;
        }
        freed_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    unsigned free_;
};

// A folder that files cannot go into: the reason is set once, before the flag.
struct FolderBlock {
    std::atomic<bool> blocked{false};
    std::string reason;

    const std::string* reasonIfBlocked() const { return blocked.load(std::memory_order_acquire) ? &reason : nullptr; }
    void block(std::string why) {
        reason = std::move(why);
        blocked.store(true, std::memory_order_release);
    }
};

// An input whose file names are decided, while its programs are written.
struct NamedInput {
    std::size_t index = 0;
    SourceFile source;
    std::filesystem::path folder;
    FolderBlock folderBlock;  // its own subfolder
    std::atomic<std::size_t> chunksLeft{0};
};

struct WriteChunk {
    std::shared_ptr<NamedInput> input;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// What a worker does next: write a chunk of programs that are ready (first,
// so that few inputs are held at a time), else read and name the next input.
struct Task {
    WriteChunk chunk;
    std::size_t input = 0;
    bool isChunk() const { return chunk.input != nullptr; }
};

class Run {
public:
    Run(const std::vector<std::filesystem::path>& inputs, const RunOptions& options)
        : inputs_(inputs), options_(options) {
        report_.inputs.resize(inputs.size());
    }

    RunReport execute() {
        markDuplicates();
        std::string folderError;
        if (!options_.listOnly && !prepareFolder(options_.exportFolder, folderError))
            exportFolderBlock_.block(std::move(folderError));
        const unsigned workers = std::clamp(options_.jobs, 1u, kMostJobs);
        std::vector<std::thread> threads;
        try {
            for (unsigned w = 1; w < workers; ++w) threads.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No more threads to be had: the ones there are do all the work.
        }
        work();
        for (std::thread& thread : threads) thread.join();
        if (const std::string* reason = exportFolderBlock_.reasonIfBlocked()) report_.folderError = *reason;
        return std::move(report_);
    }

private:
    // The same file, however it is named: both paths resolve to one, or lead
    // to one file (a link, another case on Windows and macOS).
    void markDuplicates() {
        std::unordered_map<std::string, std::size_t> byPath;
        std::unordered_map<FileIdentity, std::size_t, FileIdentityHash> byFile;
        for (std::size_t i = 0; i < inputs_.size(); ++i) {
            InputOutcome& outcome = report_.inputs[i];
            outcome.path = inputs_[i];
            const auto [path, newPath] = byPath.emplace(identityOf(inputs_[i]).string(), i);
            std::size_t first = path->second;
            if (newPath) {
                if (const std::optional<FileIdentity> id = fileIdentity(inputs_[i]))
                    first = byFile.emplace(*id, i).first->second;
            }
            if (first == i) continue;
            outcome.status = InputStatus::Duplicate;
            outcome.duplicateOf = first;
        }
    }

    static bool prepareFolder(const std::filesystem::path& folder, std::string& error) {
        if (folder.empty()) return true;
        const std::string problem = createFolders(folder);
        if (problem.empty()) return true;
        error = "cannot create export folder " + folder.string() + ": " + problem;
        return false;
    }

    void work() {
        PropertySet properties;
        PatchTextBuffer text;
        Task task;
        while (nextTask(task)) {
            if (task.isChunk())
                writeChunk(task.chunk, properties, text);
            else
                readAndName(task.input);
            task = {};
        }
    }

    bool nextTask(Task& task) {
        std::unique_lock lock(queueMutex_);
        queueChanged_.wait(lock,
                           [&] { return !chunks_.empty() || nextInput_ < inputs_.size() || inputsBeingNamed_ == 0; });
        if (!chunks_.empty()) {
            task.chunk = std::move(chunks_.front());
            chunks_.pop_front();
            return true;
        }
        if (nextInput_ == inputs_.size()) return false;
        task.input = nextInput_++;
        ++inputsBeingNamed_;
        return true;
    }

    void readAndName(std::size_t index) {
        InputOutcome& outcome = report_.inputs[index];
        auto named = std::make_shared<NamedInput>();
        named->index = index;
        if (outcome.status != InputStatus::Duplicate) {
            outcome.reason = readSourceFile(inputs_[index], named->source);
            outcome.status = outcome.reason.empty() ? InputStatus::Converted : InputStatus::Refused;
            if (outcome.status == InputStatus::Converted) outcome.kind = named->source.kind;
        }
        const bool converted = outcome.status == InputStatus::Converted;
        turn_.waitFor(index);
        if (converted) nameFiles(*named);
        turn_.pass();

        const bool writes = converted && !options_.listOnly;
        {
            std::lock_guard lock(queueMutex_);
            if (writes) {
                const std::size_t count = named->source.programs.size();
                named->chunksLeft = (count + kProgramsPerChunk - 1) / kProgramsPerChunk;
                for (std::size_t begin = 0; begin < count; begin += kProgramsPerChunk)
                    chunks_.push_back({named, begin, std::min(begin + kProgramsPerChunk, count)});
            }
            --inputsBeingNamed_;
        }
        queueChanged_.notify_all();
        if (!writes) finish(outcome);
    }

    // Runs in input order, one input at a time.
    void nameFiles(NamedInput& named) {
        InputOutcome& outcome = report_.inputs[named.index];
        InputNames names = naming_.name(inputs_[named.index].stem().string(), named.source);
        named.folder = options_.exportFolder;
        if (!names.folder.empty()) {
            named.folder /= names.folder;
            if (!options_.listOnly && !exportFolderBlock_.reasonIfBlocked() &&
                !prepareFolder(named.folder, outcome.folderError))
                named.folderBlock.block(outcome.folderError);
        }
        const std::vector<SourceProgram>& programs = named.source.programs;
        outcome.programs.resize(programs.size());
        for (std::size_t g = 0; g < programs.size(); ++g) {
            ProgramOutcome& program = outcome.programs[g];
            program.number = static_cast<int>(g + 1);
            program.storedName = programs[g].record.name.data();
            program.savedVersion = programs[g].savedVersion;
            program.file = named.folder / names.patchFiles[g];
        }
    }

    const std::string* blockedFolder(const NamedInput& named) const {
        if (const std::string* reason = exportFolderBlock_.reasonIfBlocked()) return reason;
        return named.folderBlock.reasonIfBlocked();
    }

    void writeChunk(const WriteChunk& chunk, PropertySet& properties, PatchTextBuffer& text) {
        NamedInput& named = *chunk.input;
        InputOutcome& outcome = report_.inputs[named.index];
        for (std::size_t g = chunk.begin; g < chunk.end; ++g) {
            ProgramOutcome& program = outcome.programs[g];
            if (const std::string* reason = blockedFolder(named)) {
                program.error = *reason;
                continue;
            }
            convertProgram(named.source.programs[g].record, properties);
            const std::string_view contents = text.build(properties, options_.productId);
            writers_.enter();
            program.error = writeFileAtomically(program.file, contents);
            writers_.leave();
            program.written = program.error.empty();
            if (!program.written && noticeVanishedFolder(named)) program.error = *blockedFolder(named);
        }
        if (named.chunksLeft.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            if (const std::string* reason = named.folderBlock.reasonIfBlocked()) outcome.folderError = *reason;
            finish(outcome);
        }
    }

    // After a failed write: when the folder it went into is gone, its files
    // are not tried one by one, and the folder is named once.
    bool noticeVanishedFolder(NamedInput& named) {
        if (isFolder(named.folder)) return false;
        std::lock_guard lock(blockMutex_);
        if (blockedFolder(named)) return true;
        const bool exportFolderGone = !isFolder(options_.exportFolder);
        const std::filesystem::path& gone = exportFolderGone ? options_.exportFolder : named.folder;
        std::string reason =
            (exportFolderGone ? "export folder " : "folder ") + gone.string() + " disappeared during the run";
        if (exportFolderGone)
            exportFolderBlock_.block(std::move(reason));
        else
            named.folderBlock.block(std::move(reason));
        return true;
    }

    void finish(InputOutcome& outcome) {
        outcome.written = static_cast<std::size_t>(std::count_if(outcome.programs.begin(), outcome.programs.end(),
                                                                 [](const ProgramOutcome& p) { return p.written; }));
        if (!options_.keepWrittenPrograms) {
            std::erase_if(outcome.programs, [](const ProgramOutcome& p) { return p.written; });
            outcome.programs.shrink_to_fit();
        }
        if (!options_.onInputDone) return;
        std::lock_guard lock(announceMutex_);
        options_.onInputDone(outcome, ++announced_, inputs_.size());
    }

    const std::vector<std::filesystem::path>& inputs_;
    const RunOptions& options_;
    RunReport report_;
    NamingTurn turn_;
    PatchNaming naming_{options_.perBank};

    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::deque<WriteChunk> chunks_;
    std::size_t nextInput_ = 0;
    std::size_t inputsBeingNamed_ = 0;

    Gate writers_{kFilesWrittenAtOnce};
    std::mutex blockMutex_;
    FolderBlock exportFolderBlock_;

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

namespace qvx {

RunReport runConversion(const std::vector<std::filesystem::path>& inputs, const RunOptions& options) {
    return Run(inputs, options).execute();
}

}  // namespace qvx

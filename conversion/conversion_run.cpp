#include "conversion/conversion_run.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "conversion/archive_inputs.h"
#include "conversion/duplicate_inputs.h"
#include "conversion/identical_patches.h"
#include "conversion/patch_naming.h"
#include "conversion/patch_placement.h"
#include "conversion/program_conversion.h"
#include "conversion/program_outcome.h"
#include "conversion/repatch_writer.h"
#include "conversion/run_synchronisation.h"
#include "conversion/version_migration.h"
#include "support/utf8_text.h"

namespace qvx {
namespace {

// Programs converted and written as one piece of work: small enough that the
// programs of a single bank keep every worker busy.
constexpr std::size_t kProgramsPerChunk = 8;
// Files being written at once, whatever the jobs: more writers placing files
// into one folder only wait for each other in the file system, while the
// jobs beyond them go on converting. Measured on ext4, 200 banks into a fresh
// folder with 8 jobs (best of 5): 0.465 s with 4 writers, 0.403 s with 8,
// 0.415 s with 16; with 12 jobs and 16 writers 0.734 s.
constexpr unsigned kFilesWrittenAtOnce = kMostDefaultJobs;

// An input whose file names are decided, while its programs are written.
struct NamedInput {
    std::size_t index = 0;
    SourceFile source;
    std::filesystem::path folder;  // as the user sees it
    bool ownFolder = false;        // a subfolder of the export folder
    OutputFolder output;           // that subfolder, open
    FolderListing listing;         // what it held
    FolderBlock folderBlock;       // it could not be had, or went away
    std::atomic<std::size_t> chunksLeft{0};
    std::vector<PatchFingerprint> texts;  // per program, with RunOptions::skipIdentical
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
    Run(const std::vector<RunInput>& inputs, const RunOptions& options)
        : withNamedBefore_(joined(options.namedBefore, inputs)),
          inputs_(options.namedBefore.empty() ? inputs : withNamedBefore_),
          options_(options) {
        report_.inputs.resize(inputs_.size());
    }

    RunReport execute() {
        markDuplicates();
        const unsigned workers = std::clamp(options_.jobs, 1u, kMostJobs);
        std::vector<std::thread> threads;
        try {
            for (unsigned w = 1; w < workers; ++w) threads.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // No more threads to be had: the ones there are do all the work.
        }
        work();
        for (std::thread& thread : threads) thread.join();
        // Its files went into the folder it opened; a run whose folder was
        // moved or replaced meanwhile is no success all the same.
        if (exportFolderOpened_ && !exportFolderBlock_.reasonIfBlocked() && !exportFolder_.stillInPlace())
            exportFolderBlock_.block(vanishedFolderReason(options_.exportFolder, true));
        if (const std::string* reason = exportFolderBlock_.reasonIfBlocked()) report_.folderError = *reason;
        leaveOutNamedBefore();
        return std::move(report_);
    }

private:
    static std::vector<RunInput> joined(const std::vector<RunInput>& first, const std::vector<RunInput>& then) {
        if (first.empty()) return {};
        std::vector<RunInput> all = first;
        all.insert(all.end(), then.begin(), then.end());
        return all;
    }

    bool isNamedBefore(std::size_t index) const { return index < options_.namedBefore.size(); }

    void leaveOutNamedBefore() {
        const std::size_t count = options_.namedBefore.size();
        if (count == 0) return;
        report_.inputs.erase(report_.inputs.begin(), report_.inputs.begin() + static_cast<std::ptrdiff_t>(count));
        for (std::size_t i = 0; i < report_.inputs.size(); ++i) {
            InputOutcome& outcome = report_.inputs[i];
            if (outcome.status == InputStatus::Duplicate)
                outcome.duplicateOf = outcome.duplicateOf >= count ? outcome.duplicateOf - count : i;
        }
    }

    void markDuplicates() {
        const std::vector<std::size_t> firstPlaces = firstPlacesOfInputs(inputs_);
        for (std::size_t i = 0; i < inputs_.size(); ++i) {
            InputOutcome& outcome = report_.inputs[i];
            outcome.path = inputs_[i].path;
            if (firstPlaces[i] == i) continue;
            outcome.status = InputStatus::Duplicate;
            outcome.duplicateOf = firstPlaces[i];
        }
    }

    void work() {
        PropertySet properties;
        PatchTextBuffer text;
        Task task;
        while (nextTask(task)) {
            if (task.isChunk())
                writeChunk(task.chunk, properties, text);
            else
                readAndName(task.input, properties, text);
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

    void readAndName(std::size_t index, PropertySet& properties, PatchTextBuffer& text) {
        InputOutcome& outcome = report_.inputs[index];
        auto named = std::make_shared<NamedInput>();
        named->index = index;
        if (outcome.status != InputStatus::Duplicate) {
            outcome.reason = readRunInput(inputs_[index], named->source).reason();
            outcome.status = outcome.reason.empty() ? InputStatus::Converted : InputStatus::Refused;
            if (outcome.status == InputStatus::Converted) {
                outcome.kind = named->source.kind;
                outcome.warnings = std::move(named->source.warnings);
                migrateSourceFile(named->source);
                if (options_.skipIdentical) fingerprintTexts(*named, properties, text);
            }
        }
        const bool converted = outcome.status == InputStatus::Converted;
        turn_.waitFor(index);
        if (converted) nameFiles(*named);
        turn_.pass();

        const bool writes = converted && !options_.listOnly && !isNamedBefore(index);
        if (writes && named->ownFolder && !blockedFolder(*named)) sweepAndList(named->output, named->listing);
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
        if (!writes && !isNamedBefore(index)) finish(outcome);
    }

    // Which patch is the first of its text must not depend on the order in
    // which workers finish, so the texts are known before the names are
    // decided; each is built again when it is written, which keeps memory flat.
    void fingerprintTexts(NamedInput& named, PropertySet& properties, PatchTextBuffer& text) const {
        named.texts.reserve(named.source.programs.size());
        for (const SourceProgram& program : named.source.programs) {
            convertProgram(program.record, properties);
            named.texts.push_back(fingerprintOf(text.build(properties, options_.productId)));
        }
    }

    // The export folder, made and listed for the first input that goes into
    // it; in input order, before any file is written.
    void openExportFolderOnce() {
        if (exportFolderOpened_ || exportFolderBlock_.reasonIfBlocked()) return;
        if (StepResult opened = openExportFolder(options_.exportFolder, exportFolder_); opened.ok()) {
            sweepAndList(exportFolder_, exportListing_);
            exportFolderOpened_ = true;
        } else {
            exportFolderBlock_.block(opened.reason());
        }
    }

    // Runs in input order, one input at a time.
    void nameFiles(NamedInput& named) {
        InputOutcome& outcome = report_.inputs[named.index];
        if (!options_.listOnly && !isNamedBefore(named.index)) openExportFolderOnce();
        InputNames names = naming_.name(utf8FromPath(inputs_[named.index].path.stem()), named.source);
        // Names are UTF-8; a std::string joined to a path as it is would be
        // read in the ANSI code page on Windows.
        named.folder = options_.exportFolder;
        if (!names.folder.empty()) {
            const std::filesystem::path folderName = pathFromUtf8(names.folder);
            named.folder /= folderName;
            named.ownFolder = true;
            if (!options_.listOnly && !exportFolderBlock_.reasonIfBlocked() && !isNamedBefore(named.index)) {
                outcome.folderError = openBankFolder(exportFolder_, folderName, named.folder, named.output).reason();
                if (!outcome.folderError.empty()) named.folderBlock.block(outcome.folderError);
            }
        }
        const std::vector<SourceProgram>& programs = named.source.programs;
        outcome.programs.resize(programs.size());
        for (std::size_t g = 0; g < programs.size(); ++g) {
            ProgramOutcome& program = outcome.programs[g];
            describeProgram(program, programs[g], g);
            program.file = named.folder / pathFromUtf8(names.patchFiles[g]);
            if (options_.skipIdentical && takenByEarlierText(firstOfText_, named.texts[g], program.file, program))
                program.state = PatchState::Identical;
        }
    }

    const std::string* blockedFolder(const NamedInput& named) const {
        if (const std::string* reason = exportFolderBlock_.reasonIfBlocked()) return reason;
        return named.folderBlock.reasonIfBlocked();
    }

    const OutputFolder& folderOf(const NamedInput& named) const {
        return named.ownFolder ? named.output : exportFolder_;
    }
    const FolderListing& listingOf(const NamedInput& named) const {
        return named.ownFolder ? named.listing : exportListing_;
    }

    void writeChunk(const WriteChunk& chunk, PropertySet& properties, PatchTextBuffer& text) {
        NamedInput& named = *chunk.input;
        InputOutcome& outcome = report_.inputs[named.index];
        for (std::size_t g = chunk.begin; g < chunk.end; ++g) {
            ProgramOutcome& program = outcome.programs[g];
            if (program.state == PatchState::Identical) continue;
            if (const std::string* reason = blockedFolder(named)) {
                program.state = PatchState::Failed;
                program.error = *reason;
                continue;
            }
            convertProgram(named.source.programs[g].record, properties);
            const std::string_view contents = text.build(properties, options_.productId);
            writers_.enter();
            const FileWriteResult result =
                writeRepatchFile(folderOf(named), listingOf(named), program.file.filename(), contents);
            writers_.leave();
            program.error = result.reason();
            program.state = !program.error.empty() ? PatchState::Failed
                            : result.unchanged     ? PatchState::Unchanged
                                                   : PatchState::Written;
            if (program.state == PatchState::Failed && noticeVanishedFolder(named))
                program.error = *blockedFolder(named);
        }
        if (named.chunksLeft.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            if (named.ownFolder) noticeVanishedFolder(named);
            if (const std::string* reason = named.folderBlock.reasonIfBlocked()) outcome.folderError = *reason;
            finish(outcome);
        }
    }

    // After a failed write, and when a bank's own folder is done: when the
    // folder it went into is gone, its files are not tried one by one, and
    // the folder is named once.
    bool noticeVanishedFolder(NamedInput& named) {
        if (folderOf(named).stillInPlace()) return false;
        std::lock_guard lock(blockMutex_);
        if (blockedFolder(named)) return true;
        const bool exportFolderGone = !exportFolder_.stillInPlace();
        const std::filesystem::path& gone = exportFolderGone ? options_.exportFolder : named.folder;
        std::string reason = vanishedFolderReason(gone, exportFolderGone);
        if (exportFolderGone)
            exportFolderBlock_.block(std::move(reason));
        else
            named.folderBlock.block(std::move(reason));
        return true;
    }

    void finish(InputOutcome& outcome) {
        for (const ProgramOutcome& program : outcome.programs) {
            outcome.written += program.state == PatchState::Written;
            outcome.unchanged += program.state == PatchState::Unchanged;
            outcome.identical += program.state == PatchState::Identical;
        }
        if (!options_.keepWrittenPrograms) {
            std::erase_if(outcome.programs,
                          [](const ProgramOutcome& p) { return p.inPlace() || p.state == PatchState::Identical; });
            outcome.programs.shrink_to_fit();
        }
        if (!options_.onInputDone) return;
        std::lock_guard lock(announceMutex_);
        options_.onInputDone(outcome, ++announced_, inputs_.size() - options_.namedBefore.size());
    }

    const std::vector<RunInput> withNamedBefore_;  // when there are any
    const std::vector<RunInput>& inputs_;
    const RunOptions& options_;
    RunReport report_;
    NamingTurn turn_;
    PatchNaming naming_{options_.perBank};
    FirstPlaceOfEachText<std::filesystem::path> firstOfText_;  // used in input order only

    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::deque<WriteChunk> chunks_;
    std::size_t nextInput_ = 0;
    std::size_t inputsBeingNamed_ = 0;

    OutputFolder exportFolder_;
    bool exportFolderOpened_ = false;  // set in input order, before any file is written
    FolderListing exportListing_;
    Gate writers_{kFilesWrittenAtOnce};
    std::mutex blockMutex_;
    FolderBlock exportFolderBlock_;

    std::mutex announceMutex_;
    std::size_t announced_ = 0;
};

}  // namespace

RunReport runConversion(const std::vector<RunInput>& inputs, const RunOptions& options) {
    return Run(inputs, options).execute();
}

RunReport runConversion(const std::vector<std::filesystem::path>& files, const RunOptions& options) {
    return runConversion(std::vector<RunInput>(files.begin(), files.end()), options);
}

}  // namespace qvx

#pragma once

// What a run over many inputs did: the outcome of each input and of each of
// its programs, with the counts that the summaries show.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/bank_reader.h"

namespace qvx {

// What became of a program's patch file.
enum class PatchState {
    Listed,     // named, nothing done with it (a listing)
    Written,    // written new, or an older file with other bytes replaced
    Unchanged,  // the file already held exactly its text and was left untouched
    Failed,     // not written: see the error
    Identical,  // not written: its text is that of an earlier patch (sameAs)
};

struct ProgramOutcome {
    int number = 0;              // 1-based, within its file
    std::string storedName;      // as cleaned when read
    float savedVersion = 0.0f;   // the version parameter before migration
    std::filesystem::path file;  // the patch file it gets
    PatchState state = PatchState::Listed;
    std::string error;  // why it was not written
    // With RunOptions::skipIdentical: the file of an earlier patch of the run
    // with the same text (the state is Identical).
    std::filesystem::path sameAs;

    // Whether the file holds the patch now: written, or already so.
    bool inPlace() const { return state == PatchState::Written || state == PatchState::Unchanged; }
};

enum class InputStatus { Converted, Refused, Duplicate };

struct InputOutcome {
    std::filesystem::path path;
    InputStatus status = InputStatus::Refused;
    SourceKind kind = SourceKind::Bank;
    std::string reason;           // why it was refused
    std::string folderError;      // its own export subfolder could not be created
    std::size_t duplicateOf = 0;  // index of the first place of a duplicate
    std::size_t written = 0;      // patch files written
    std::size_t unchanged = 0;    // patch files that already held their text
    std::size_t identical = 0;    // patches not written, the same as an earlier one
    // What the file says of itself that is not followed ("the bank says 64
    // programs of 10 parameters; read as 128 of 800"); the input is
    // converted all the same.
    std::vector<std::string> warnings;
    // Every program in file order; without RunOptions::keepWrittenPrograms
    // only those whose file is not in place (nor skipped as identical).
    std::vector<ProgramOutcome> programs;
};

// One thing that went wrong: a refused input, an unwritten file (subject),
// or a folder that could not be created (no subject; an input's path may be
// empty too, so the flag tells them apart); or a warning about an input
// (subject).
struct RunProblem {
    std::filesystem::path subject;
    std::string reason;
    bool hasSubject = true;
};

// What the summaries of a run count, in one pass over the report.
struct RunCounts {
    std::size_t banks = 0;         // converted bank files
    std::size_t programFiles = 0;  // converted program files
    std::size_t refused = 0;       // inputs refused
    std::size_t duplicates = 0;    // inputs given before
    std::size_t written = 0;       // patch files written
    std::size_t unchanged = 0;     // patch files that already held their text
    std::size_t identical = 0;     // patches skipped, the same as an earlier one
    std::size_t failed = 0;        // patch files not written
    std::size_t leftOut = 0;       // entries of archives left out as problems
};

struct RunReport {
    std::vector<InputOutcome> inputs;
    std::string folderError;  // the export folder could not be created, or disappeared
    // Entries of the archives given that were left out as problems (a name
    // that would leave the archive), each named before the run.
    std::vector<RunProblem> leftOut;

    // Every problem in run order; a folder that could not be created is
    // named once, not once for each of its files.
    std::vector<RunProblem> problems() const;
    // Every warning about an input, in input order.
    std::vector<RunProblem> warnings() const;

    std::size_t countInputs(InputStatus status) const;
    std::size_t countInputs(InputStatus status, SourceKind kind) const;
    std::size_t writtenFiles() const;
    std::size_t unchangedFiles() const;
    std::size_t identicalFiles() const;  // skipped, the same as an earlier patch
    std::size_t failedFiles() const;
    RunCounts counts() const;
    // No input refused, no file failed, and no folder that went away or was
    // replaced during the run, even where every file reached the folder the
    // run had opened.
    bool complete() const {
        return countInputs(InputStatus::Refused) == 0 && failedFiles() == 0 && problems().empty() && leftOut.empty();
    }
};

}  // namespace qvx

#pragma once

// What a run over many inputs did: the outcome of each input and of each of
// its programs, with the counts that the summaries show.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion/bank_reader.h"

namespace qvx {

struct ProgramOutcome {
    int number = 0;              // 1-based, within its file
    std::string storedName;      // as cleaned when read
    float savedVersion = 0.0f;   // the version parameter before migration
    std::filesystem::path file;  // the patch file it gets
    bool written = false;
    std::string error;  // why it was not written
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
    // Every program in file order; without RunOptions::keepWrittenPrograms
    // only those whose file was not written.
    std::vector<ProgramOutcome> programs;
};

// One thing that went wrong: a refused input, an unwritten file (subject),
// or a folder that could not be created (no subject).
struct RunProblem {
    std::filesystem::path subject;
    std::string reason;
};

struct RunReport {
    std::vector<InputOutcome> inputs;
    std::string folderError;  // the export folder could not be created, or disappeared

    // Every problem in run order; a folder that could not be created is
    // named once, not once for each of its files.
    std::vector<RunProblem> problems() const;

    std::size_t countInputs(InputStatus status) const;
    std::size_t countInputs(InputStatus status, SourceKind kind) const;
    std::size_t writtenFiles() const;
    std::size_t failedFiles() const;
    bool complete() const { return countInputs(InputStatus::Refused) == 0 && failedFiles() == 0; }
};

}  // namespace qvx

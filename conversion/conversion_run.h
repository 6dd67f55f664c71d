#pragma once

// Running many inputs: each is read, migrated, named in input order,
// converted and placed program by program, by a few workers at once.

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "conversion/archive_inputs.h"
#include "conversion/run_report.h"

namespace qvx {

// The jobs for a run that is not told how many: one per core, up to as many
// as files are written at once, beyond which the benchmark measured no gain
// (more jobs only convert further ahead of the writers).
inline constexpr unsigned kMostDefaultJobs = 8;
// The most threads a run starts; a run asked for more starts this many.
inline constexpr unsigned kMostJobs = 256;
inline unsigned defaultJobs() { return std::clamp(std::thread::hardware_concurrency(), 1u, kMostDefaultJobs); }

struct RunOptions {
    std::filesystem::path exportFolder;
    std::string productId;
    bool perBank = false;   // each input into a subfolder named after it
    bool listOnly = false;  // decide the names, write nothing
    unsigned jobs = 1;      // threads converting and writing at the same time (see defaultJobs)
    // A patch whose text equals one placed before in the run (every bank's
    // "Init", a factory sound saved again) is not written again: its
    // outcome names that file. It still claims its name, so the written
    // patches are named as without this.
    bool skipIdentical = false;
    // Keeps the outcome of every written program in the report; without it
    // the report of a long run does not grow with the number of patches.
    bool keepWrittenPrograms = true;
    // Inputs that an earlier run of the same list converted, in their order
    // before this run's: read and named again first, so that this run's
    // inputs get the names that one run of the whole list gives them (a
    // list converted in parts). Nothing of them is written or reported; an
    // input of this run given among them counts as given before, its
    // duplicateOf its own index.
    std::vector<RunInput> namedBefore;
    // Called once per input when it is done, in no particular order, never
    // from two threads at once.
    std::function<void(const InputOutcome&, std::size_t done, std::size_t total)> onInputDone;
};

// Converts every program of every input into its own patch file. File names
// are decided in input order, so the result does not depend on `jobs`. Only a
// few inputs are held in memory at a time, whatever their number. The export
// folder is made when the first input is converted, so a run that converts
// nothing leaves none behind.
RunReport runConversion(const std::vector<RunInput>& inputs, const RunOptions& options);
// The same for inputs that are all files.
RunReport runConversion(const std::vector<std::filesystem::path>& files, const RunOptions& options);

}  // namespace qvx

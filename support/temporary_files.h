#pragma once

// What both platforms' atomic writes share: the name of the temporary file a
// file is written under before it is put in place, and the list of such
// files this process has at the moment, so that a run that is stopped can
// remove its own.

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace qvx {

// ".NAME.TOKEN-COUNT.tmp" beside path: unique within the process by the
// counter, and across processes that write into the same folder by the
// random token.
std::filesystem::path temporaryName(const std::filesystem::path& path);

// Whether fileName has exactly the form temporaryName gives a file whose own
// name ends in extension (".repatch"): ".Init.repatch.2365248483-7931.tmp".
bool isTemporaryName(std::string_view fileName, std::string_view extension);

// Where a file cannot be created and locked in one step, it is created under
// this name (".tmp" becomes ".new"), which the sweep passes by while the
// file is young, then locked and renamed to its temporary name: a sweeper
// never finds the temporary file of a live writer unlocked. One left by a
// writer killed in that moment is swept once it is old (kNotYetLockedAgeSeconds).
std::filesystem::path notYetLockedName(const std::filesystem::path& temporary);
bool isNotYetLockedName(std::string_view fileName, std::string_view extension);
inline constexpr int kNotYetLockedAgeSeconds = 600;

class OutputFolder;

// Marks the time during which the calling thread has a temporary file under
// a name: from just before the name is made until it is renamed or removed.
// Each scope has a lock of its own, so writers never wait for each other.
class TemporaryFileScope {
public:
    TemporaryFileScope();  // waits forever once removeOwnTemporaryFiles has begun
    ~TemporaryFileScope();
    TemporaryFileScope(const TemporaryFileScope&) = delete;
    TemporaryFileScope& operator=(const TemporaryFileScope&) = delete;

    // The name, in folder, now exists (or is about to); folder outlives the scope.
    void named(const OutputFolder& folder, const std::filesystem::path& temporary);
    void unnamed();  // it no longer does

private:
    friend void removeOwnTemporaryFiles();
    std::mutex lock_;  // held by its thread from construction to destruction
    const OutputFolder* folder_ = nullptr;
    std::filesystem::path temporary_;
    TemporaryFileScope* previous_ = nullptr;
    TemporaryFileScope* next_ = nullptr;
};

// Removes the temporary file name of folder on the way out of a stopped
// process (file_output_*.cpp, where folders are opened).
void removeTemporaryFile(const OutputFolder& folder, const std::filesystem::path& name);

// Removes every temporary file of this process that has a name, for a
// process that is about to end (on a stop signal). No thread of the process
// makes a temporary file afterwards: they wait, and the caller ends it.
void removeOwnTemporaryFiles();

}  // namespace qvx

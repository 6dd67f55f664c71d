#pragma once

// The few steps beneath the write policy and the sweep of file_output.cpp,
// one set for each platform (file_output_posix.cpp, file_output_win32.cpp):
// compare, create a file without its name, give it its name, list, and
// remove what no writer holds any longer.

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "support/output_folder.h"
#include "support/step_result.h"
#include "support/temporary_files.h"

namespace qvx::file_steps {

enum class Existing { None, Same, Different };

// A file that is to be replaced. POSIX keeps it open until the new file has
// taken its name, so that its blocks are freed when this process closes it,
// not inside the rename, where the folder is locked for every other writer
// (ext4 frees a file's blocks slowly on disks that discard them).
class OlderFile {
public:
    OlderFile() = default;
    ~OlderFile() { hold(OutputFolder::kClosed); }
    OlderFile(const OlderFile&) = delete;
    OlderFile& operator=(const OlderFile&) = delete;
    OutputFolder::Native native() const { return native_; }
    void hold(OutputFolder::Native file);  // closes the one held before

private:
    OutputFolder::Native native_ = OutputFolder::kClosed;
};

// Whether name in folder is a plain file that holds exactly contents, read
// in one go. Anything that cannot be read as such (a link, a folder, a pipe,
// an unreadable file) counts as different: the write replaces it, or says
// why not.
Existing compareWithExisting(const OutputFolder& folder, const std::filesystem::path& name, std::string_view contents,
                             OlderFile& older);

// A file being written before it has its name: without any name where the
// system can make one, otherwise under a temporary name that its writer
// holds locked (POSIX) or open without sharing (Windows) from before the
// sweep of another run could take it. One that is not put in place is
// removed when it goes.
class NewFile {
public:
    explicit NewFile(const OutputFolder& folder) : folder_(folder) {}
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Creates it for name and writes contents into it.
    StepResult create(const std::filesystem::path& name, std::string_view contents);
    // Gives it name where name is free; placed stays false where name is
    // taken, or where this file can only replace what holds it.
    StepResult linkIfFree(const std::filesystem::path& name, bool& placed);
    // Puts it in place of whatever holds name.
    StepResult replace(const std::filesystem::path& name);

private:
    const OutputFolder& folder_;
    std::optional<TemporaryFileScope> scope_;  // while it has a temporary name
    std::filesystem::path temporary_;          // that name, or empty
    bool placed_ = false;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    StepResult createNamed(const std::filesystem::path& name);
    StepResult moveIntoPlace(const std::filesystem::path& name);
    std::string_view contents_;
    int fd_ = -1;          // while it is open for writing
    int lockHolder_ = -1;  // keeps the lock once it is closed
#endif
};

// Opens the folder that path is in, for writing that one file; a failure
// says "cannot create file" and why.
StepResult openFolderOf(const std::filesystem::path& path, OutputFolder& folder);

// One name that a folder holds, in the system's form and as UTF-8, and
// whether it may be a plain file (false: a folder or a link, as far as the
// listing tells).
struct FolderEntry {
    const std::filesystem::path::value_type* name;
    std::string_view utf8Name;
    bool mayBePlainFile;
};

// Calls each for every name that folder holds; false when it cannot be read.
bool listFolder(const OutputFolder& folder, const std::function<void(const FolderEntry&)>& each);

// Whether a temporary file of the form notYetLockedName gives can be found
// (POSIX, where a file is created before it is locked).
#ifdef _WIN32
inline constexpr bool kNamedBeforeLocked = false;
#else
inline constexpr bool kNamedBeforeLocked = true;
#endif

// Removes the temporary file entry of folder when no writer holds it any
// longer; one not yet locked only once it is old, as its writer is gone.
bool removeIfAbandoned(const OutputFolder& folder, const FolderEntry& entry, bool notYetLocked);

}  // namespace qvx::file_steps

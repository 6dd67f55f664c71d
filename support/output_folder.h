#pragma once

#include <filesystem>

#include "support/step_result.h"

namespace qvx {

// A folder opened once and then written into by name, so that every file of
// a run lands in that folder, whatever becomes of its path meanwhile: one
// renamed away and replaced by a link keeps its files, and the link's
// target gets none (Windows: it is held open so that it cannot be renamed
// or removed meanwhile). Names relative to it are short, however long its
// path.
class OutputFolder {
public:
    OutputFolder() = default;
    ~OutputFolder() { close(); }
    OutputFolder(OutputFolder&& other) noexcept;
    OutputFolder& operator=(OutputFolder&& other) noexcept;
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Opens the folder at path (the current folder when empty); the second
    // creates it and its parents when missing. Links on the way are
    // followed: the user named this path.
    StepResult open(const std::filesystem::path& path);
    StepResult openCreating(const std::filesystem::path& path);

    // Opens the subfolder name of parent, creating it when missing. A link
    // of that name (any reparse point on Windows) is not followed: path, the
    // way the user sees it, is then said to be a link. A failure says why
    // not, without what it was for.
    StepResult openSubfolder(const OutputFolder& parent, const std::filesystem::path& name,
                             const std::filesystem::path& path);

    bool isOpen() const;
    // Whether openSubfolder made it, so that it was empty.
    bool madeByUs() const { return made_; }
    // Whether it can still be reached as it was opened: by its path, or by
    // its name in its parent. False once it was removed, renamed or replaced.
    bool stillInPlace() const;
    const std::filesystem::path& path() const { return path_; }

#ifdef _WIN32
    using Native = void*;  // a handle
    static constexpr Native kClosed = nullptr;
    Native handle() const { return native_; }
#else
    using Native = int;  // a file descriptor
    static constexpr Native kClosed = -1;
    Native descriptor() const { return native_; }
#endif

private:
    void close();
    std::filesystem::path path_;
    std::filesystem::path name_;            // set for a subfolder
    const OutputFolder* parent_ = nullptr;  // likewise
    bool made_ = false;
    Native native_ = kClosed;
};

}  // namespace qvx

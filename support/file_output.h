#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>

namespace qvx {

// What became of a file that was to hold some bytes.
struct FileWriteResult {
    bool unchanged = false;  // it already held exactly these bytes and was left as it was
    std::string error;       // why it could not be written; empty on success
};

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
    // followed: the user named this path. Returns an empty text, otherwise
    // why not.
    std::string open(const std::filesystem::path& path);
    std::string openCreating(const std::filesystem::path& path);

    // Opens the subfolder name of parent, creating it when missing. A link
    // of that name (any reparse point on Windows) is not followed: path, the
    // way the user sees it, is then said to be a link. Returns an empty
    // text, otherwise why not (without what it was for).
    std::string openSubfolder(const OutputFolder& parent, const std::filesystem::path& name,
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

// The names a folder held when it was listed. A name that is not among them
// is taken for a new file: it is written without looking for an older one
// first, and where one turns up after all (another run writing into the
// same folder meanwhile), it is compared and replaced as any older file.
struct FolderListing {
    bool known = false;  // false: nothing is known, any name may exist
    std::unordered_set<std::filesystem::path::string_type> names;
    bool mayHold(const std::filesystem::path& name) const { return !known || names.contains(name.native()); }
};

// Puts contents under name in folder so that the file appears whole or not
// at all. A file that already holds exactly contents is not touched (not
// written, not renamed, its modification time kept); another is replaced by
// writing a temporary file beside it and renaming that into place. A failed
// or interrupted write leaves no partial file behind.
FileWriteResult writeFileAtomically(const OutputFolder& folder, const FolderListing& listing,
                                    const std::filesystem::path& name, std::string_view contents);

// The same for a path, its folder opened for this one file.
FileWriteResult writeFileAtomically(const std::filesystem::path& path, std::string_view contents);

// Removes from folder the temporary files that writeFileAtomically made for
// files ending in extension and that a process which ended before it could
// rename them left behind (killed, or a power cut). A temporary file stays
// while the process writing it runs: that process holds it locked (POSIX)
// or open without sharing (Windows) from before it has a name the sweep
// takes. Nothing of another form is touched. When listing is given, it gets
// every other name of the folder, from the same pass. Returns how many were
// removed.
std::size_t removeAbandonedTemporaryFiles(const OutputFolder& folder, std::string_view extension,
                                          FolderListing* listing = nullptr);
std::size_t removeAbandonedTemporaryFiles(const std::filesystem::path& folder, std::string_view extension);

// Removes the temporary file name of folder on the way out of a stopped
// process; see TemporaryFileScope.
void removeTemporaryFile(const OutputFolder& folder, const std::filesystem::path& name);

}  // namespace qvx

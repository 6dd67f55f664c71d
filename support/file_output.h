#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace qvx {

// What became of a file that was to hold some bytes.
struct FileWriteResult {
    bool unchanged = false;  // it already held exactly these bytes and was left as it was
    std::string error;       // why it could not be written; empty on success
};

// Puts contents under path so that the file appears whole or not at all. A
// file that already holds exactly contents is not touched (not written, not
// renamed, its modification time kept); another is replaced by writing a
// temporary file beside it and renaming that into place. A failed or
// interrupted write leaves no partial file behind.
FileWriteResult writeFileAtomically(const std::filesystem::path& path, std::string_view contents);

// Removes from folder the temporary files that writeFileAtomically made for
// files ending in extension and that a process which ended before it could
// rename them left behind (killed, or a power cut). A temporary file stays
// while the process writing it runs: that process holds it locked (POSIX)
// or open without sharing (Windows). Nothing of another form is touched.
// Returns how many were removed.
std::size_t removeAbandonedTemporaryFiles(const std::filesystem::path& folder, std::string_view extension);

}  // namespace qvx

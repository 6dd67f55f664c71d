#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "support/output_folder.h"
#include "support/step_result.h"

namespace qvx {

// What became of a file that was to hold some bytes: written, left as it was
// because it already held exactly these bytes, or why it could not be.
class [[nodiscard]] FileWriteResult : public StepResult {
public:
    FileWriteResult() = default;
    FileWriteResult(StepResult step) : StepResult(std::move(step)) {}
    static FileWriteResult leftUnchanged() {
        FileWriteResult result;
        result.unchanged = true;
        return result;
    }

    bool unchanged = false;  // it already held exactly these bytes and was left as it was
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

}  // namespace qvx

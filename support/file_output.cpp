#include "support/file_output.h"

#include <utility>

#include "support/file_output_steps.h"
#include "support/folder_creation.h"

// What an open folder is, how a file is put into it and how it is swept, on
// both systems; the few system calls beneath are in file_output_posix.cpp
// and file_output_win32.cpp (see file_output_steps.h).

namespace qvx {

OutputFolder::OutputFolder(OutputFolder&& other) noexcept
    : path_(std::move(other.path_)),
      name_(std::move(other.name_)),
      parent_(other.parent_),
      made_(other.made_),
      native_(std::exchange(other.native_, kClosed)) {}

OutputFolder& OutputFolder::operator=(OutputFolder&& other) noexcept {
    if (this != &other) {
        close();
        path_ = std::move(other.path_);
        name_ = std::move(other.name_);
        parent_ = other.parent_;
        made_ = other.made_;
        native_ = std::exchange(other.native_, kClosed);
    }
    return *this;
}

bool OutputFolder::isOpen() const { return native_ != kClosed; }

StepResult OutputFolder::openCreating(const std::filesystem::path& path) {
    if (!path.empty())
        if (StepResult created = createFolders(path); !created.ok()) return created;
    return open(path);
}

using file_steps::Existing;

FileWriteResult writeFileAtomically(const OutputFolder& folder, const FolderListing& listing,
                                    const std::filesystem::path& name, std::string_view contents) {
    file_steps::OlderFile older;
    Existing existing = Existing::None;
    if (listing.mayHold(name)) {
        existing = file_steps::compareWithExisting(folder, name, contents, older);
        if (existing == Existing::Same) return FileWriteResult::leftUnchanged();
    }
    file_steps::NewFile file(folder);
    if (StepResult created = file.create(name, contents); !created.ok()) return created;
    if (existing == Existing::None) {
        bool placed = false;
        if (StepResult linked = file.linkIfFree(name, placed); !linked.ok() || placed) return linked;
        // The name is taken after all: by a file that another run put there
        // after the folder was listed, or, on a folder that tells case apart
        // from nothing, by one of another case; or this file can only
        // replace. What holds the name is looked at as any older file.
        if (file_steps::compareWithExisting(folder, name, contents, older) == Existing::Same)
            return FileWriteResult::leftUnchanged();
    }
    return file.replace(name);
}

FileWriteResult writeFileAtomically(const std::filesystem::path& path, std::string_view contents) {
    OutputFolder folder;
    if (StepResult opened = file_steps::openFolderOf(path, folder); !opened.ok()) return opened;
    return writeFileAtomically(folder, FolderListing{}, path.filename(), contents);
}

std::size_t removeAbandonedTemporaryFiles(const OutputFolder& folder, std::string_view extension,
                                          FolderListing* listing) {
    if (listing) *listing = {};
    std::size_t removed = 0;
    const bool listed = file_steps::listFolder(folder, [&](const file_steps::FolderEntry& entry) {
        const bool notYetLocked = file_steps::kNamedBeforeLocked && isNotYetLockedName(entry.utf8Name, extension);
        const bool temporary = entry.mayBePlainFile && (notYetLocked || isTemporaryName(entry.utf8Name, extension));
        if (!temporary) {
            if (listing) listing->names.emplace(entry.name);
            return;
        }
        if (file_steps::removeIfAbandoned(folder, entry, notYetLocked)) ++removed;
    });
    if (listed && listing) listing->known = true;
    return removed;
}

std::size_t removeAbandonedTemporaryFiles(const std::filesystem::path& folder, std::string_view extension) {
    OutputFolder opened;
    if (!opened.open(folder).ok()) return 0;
    return removeAbandonedTemporaryFiles(opened, extension);
}

}  // namespace qvx

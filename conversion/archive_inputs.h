#pragma once

// Zip archives as inputs: an archive stands for the banks and program files
// inside it, at every depth, as a folder given with its subfolders does. Each
// such entry is an input of its own, named by the archive's path followed by
// the entry's name ("pack.zip/Basses/Growl.fxb"), so that the run, the
// editor's job and the reports treat it as a file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/bank_reader.h"
#include "conversion/zip_archive.h"

namespace qvx {

// A zip archive, by its extension in any case.
bool isArchiveFile(const std::filesystem::path& path);

// An entry that the archive does not stand for, and why.
struct LeftOutEntry {
    std::string name;
    std::string reason;
};

struct ArchiveListing {
    // Why the archive as a whole is refused (not a zip, damaged); nothing of
    // it is converted then.
    std::string refusal;
    // The bank and program entries, in the order qvxconvert -r takes a folder.
    std::vector<ZipEntry> sources;
    // Every other file entry, in the order of the archive's directory, then
    // the AppleDouble files that their first bytes told apart.
    std::vector<LeftOutEntry> leftOut;
};

// Sorts an archive's entries into sources and left out. Every source entry
// is read once (up to a bank's size), so that a damaged one refuses the
// whole archive before anything of it is written. An encrypted source entry
// stays a source, refused when it is read.
[[nodiscard]] ArchiveListing listArchive(ZipArchive& archive);

// At most a bank's bytes of a source entry, parsed; a failure says why it is
// refused.
StepResult readArchiveSource(ZipArchive& archive, const ZipEntry& entry, SourceFile& out);

// The archive file at path, listed as listArchive does.
[[nodiscard]] ArchiveListing listArchiveFile(const std::filesystem::path& archive);

// The input that stands for an entry of an archive file.
std::filesystem::path archiveEntryPath(const std::filesystem::path& archive, std::string_view entryName);

// The archive file that an input path runs through, and the entry's name
// inside it ("/" between its folders), when the path names an entry.
struct ArchiveEntryInput {
    std::filesystem::path archive;
    std::string entryName;
};
std::optional<ArchiveEntryInput> archiveEntryOf(const std::filesystem::path& path);

// Reads and parses an input: a file, or an archive entry by its path as
// archiveEntryPath gives it. A failure names what went wrong.
StepResult readSourceInput(const std::filesystem::path& path, SourceFile& out);

}  // namespace qvx

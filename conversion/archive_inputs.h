#pragma once

// Zip archives as inputs: an archive stands for the banks and program files
// inside it, at every depth, as a folder given with its subfolders does. The
// rule of what an archive gives and leaves out, and why, is written here once
// for the command line, the editor and the page. Each source entry is an
// input of its own (a RunInput of this archive, this entry), shown as the
// archive's path followed by the entry's name ("pack.zip/Basses/Growl.fxb").

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/bank_reader.h"
#include "conversion/zip_archive.h"
#include "support/file_input.h"

namespace qvx {

// A zip archive, by its extension in any case.
bool isArchiveFile(const std::filesystem::path& path);

// An entry that the archive does not stand for, and why.
struct LeftOutEntry {
    std::string name;
    std::string_view reason;  // one of the rule's own texts, which live as long as the program
    // Named to the user, not only kept in the report: an archive inside
    // (which is not opened), or a name that would leave the archive or that
    // a second entry has too.
    bool named = false;
    // Named as a problem: the archive does not give what its unpacked
    // folder would (a run that leaves it out is not complete).
    bool problem = false;
};

// Why an archive that holds no bank or program gives nothing.
inline constexpr std::string_view kNoSourcesInArchive = "no banks (.fxb) or programs (.fxp) in this archive";

struct ArchiveListing {
    // Why the archive as a whole is refused (not a zip, damaged, nothing in
    // it to convert); nothing of it is converted then.
    std::string refusal;
    // Whether the refusal is that it cannot be read (not a zip, damaged),
    // rather than that it holds nothing to convert.
    bool unreadable = false;
    // The bank and program entries, in the order qvxconvert -r takes a folder.
    std::vector<ZipEntry> sources;
    // Every other file entry, in the order of the archive's directory.
    std::vector<LeftOutEntry> leftOut;

    // The source entry of this name, or none.
    const ZipEntry* findSource(std::string_view name) const;

    // Places in sources, in the order of their names, for findSource.
    std::vector<std::uint32_t> byName;
};

// Sorts an archive's entries into sources and left out. Every source entry
// is read once (up to a bank's size), so that a damaged one refuses the
// whole archive before anything of it is written. An encrypted source entry
// stays a source, refused when it is read.
[[nodiscard]] ArchiveListing listArchive(ZipArchive& archive);

// At most a bank's bytes of a source entry, parsed; a failure says why it is
// refused.
StepResult readArchiveSource(ZipArchive& archive, const ZipEntry& entry, SourceFile& out);

// What an archive file was when it was listed: a file of the same identity,
// size and time is taken for the same archive.
struct FileStamp {
    FileIdentity identity;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    bool operator==(const FileStamp&) const = default;
};

// An archive file as it was listed, for a run to read its entries from, shared
// by every entry and every worker of the run. A read that finds the file
// changed since (another file in its place, another size, time or directory)
// refuses that entry and every later one: two archives are never mixed.
class ListedArchive {
public:
    // Lists the archive at path as listArchive does, checking its source
    // entries with up to jobs threads. Up to keptBytes of what the check
    // inflated are kept, the first entries' in the listing's order, each
    // until it is read, so that a run does not inflate them again (a run
    // that starts at once keeps some; a choice that waits for Convert none).
    static std::shared_ptr<const ListedArchive> list(const std::filesystem::path& path, unsigned jobs,
                                                     std::size_t keptBytes = 0);

    const std::filesystem::path& path() const { return path_; }
    const ArchiveListing& listing() const { return listing_; }
    const FileStamp& stamp() const { return stamp_; }
    // The source entry at place source of the listing, read and parsed.
    StepResult read(std::size_t source, SourceFile& out) const;
    // Checks the archive again, as it was checked when it was listed, for a
    // listing kept a while (the editor's choice, until Convert): when its
    // directory differs or an entry no longer reads whole, every entry is
    // refused as changed, even where its size and time tell nothing (a
    // coarse clock, a file rewritten in place).
    void checkAgain(unsigned jobs) const;

    ListedArchive(std::filesystem::path path, FileStamp stamp, ArchiveListing listing);

private:
    std::filesystem::path path_;
    FileStamp stamp_;
    ArchiveListing listing_;
    mutable std::atomic<bool> changed_{false};
    // By place in the sources: the bytes the check inflated, until read.
    mutable std::mutex keptMutex_;
    mutable std::vector<std::vector<std::uint8_t>> kept_;
};

// What the command line keeps of the check's bytes for the run that follows:
// about 150 banks, which a 200-bank pack's run at the default jobs needs to
// stay near its folder's time.
inline constexpr std::size_t kKeptArchiveBytes = 64u << 20;

// Why an entry is refused once its archive was found changed.
inline constexpr std::string_view kArchiveChanged =
    "the archive changed after it was opened; nothing more of it is converted";

// What a run reads for one input: a file, or one source entry of a listed
// archive, or an archive that gives nothing, refused with its reason.
struct RunInput {
    RunInput(std::filesystem::path file);  // NOLINT: a file is an input as it is
    RunInput(std::shared_ptr<const ListedArchive> archive, std::size_t source);
    static RunInput refused(std::filesystem::path file, std::string reason);

    std::filesystem::path path;                    // as shown: the file, or the archive's path and the entry's name
    std::shared_ptr<const ListedArchive> archive;  // none for a file
    std::size_t source = 0;                        // its place in the archive's sources
    StepResult refusal;                            // refused before it is read, or done

    // The file that is read: the archive of an entry.
    const std::filesystem::path& file() const { return archive ? archive->path() : path; }
    // The entry's name in its archive ("/" between folders), empty for a file.
    const std::string& entryName() const;
};

// Reads and parses an input. A failure names what went wrong.
StepResult readRunInput(const RunInput& input, SourceFile& out);

// The input shown for an entry of an archive file.
std::filesystem::path archiveEntryPath(const std::filesystem::path& archive, std::string_view entryName);

// Every source entry of a listed archive as an input, or the archive refused.
std::vector<RunInput> inputsOfArchive(const std::shared_ptr<const ListedArchive>& archive);

}  // namespace qvx

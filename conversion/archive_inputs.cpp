#include "conversion/archive_inputs.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "conversion/zip_methods.h"
#include "support/ascii_text.h"
#include "support/mac_metadata.h"
#include "support/natural_order.h"
#include "support/source_files.h"
#include "support/utf8_text.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

// A name that stays inside the archive's path as it stands: relative, no
// "." or ".." and no empty step, no backslash or colon (which Windows reads
// as separators and drives), no control character.
bool isPlainEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view step = name.substr(start, end - start);
        if (step.empty() || step == "." || step == "..") return false;
        start = end + 1;
    }
    return std::none_of(name.begin(), name.end(), [](char c) {
        return c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

// Why an entry is left out, in the words every form shows.
constexpr std::string_view kSecondOfName = "a second entry of the same name";
constexpr std::string_view kLeavesArchive =
    "its name would leave the archive (an absolute path, \"..\", a drive or a backslash)";
constexpr std::string_view kArchiveInside = "an archive inside an archive, which is not opened";
constexpr std::string_view kNotASource = "not a bank or program file";

// Whether the entry is an AppleDouble file, by its name and its first bytes.
bool isAppleDoubleEntry(ZipArchive& archive, const ZipEntry& entry) {
    if (!hasAppleDoubleName(utf8FromPath(pathFromUtf8(entry.name).filename()))) return false;
    std::vector<std::uint8_t> start;
    return archive.read(entry, 4, start).ok() && startsAsAppleDouble(start.data(), start.size());
}

// Sources and left-out entries by their names, and a Mac's metadata also by
// the first bytes of the entries named as AppleDouble files are. The
// entries' names are moved, not copied: a directory may hold hundreds of
// thousands.
ArchiveListing sortEntries(std::vector<ZipEntry>&& entries, ZipArchive& archive) {
    // The second and later entries of a name, in the directory's order.
    std::vector<std::uint32_t> byName;
    for (std::uint32_t i = 0; i < entries.size(); ++i)
        if (!entries[i].folder) byName.push_back(i);
    std::stable_sort(byName.begin(), byName.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return entries[a].name < entries[b].name; });
    std::vector<bool> repeated(entries.size(), false);
    for (std::size_t k = 1; k < byName.size(); ++k)
        repeated[byName[k]] = entries[byName[k]].name == entries[byName[k - 1]].name;
    byName = {};

    ArchiveListing listing;
    for (std::uint32_t i = 0; i < entries.size(); ++i) {
        ZipEntry& entry = entries[i];
        if (entry.folder) continue;
        const fs::path name = pathFromUtf8(entry.name);
        LeftOutEntry leftOut{{}, {}, true, true};
        if (isInMacMetadataFolder(entry.name) || isAppleDoubleEntry(archive, entry))
            leftOut = {{}, kMacMetadataReason, false, false};
        else if (repeated[i])
            leftOut.reason = kSecondOfName;
        else if (!isPlainEntryName(entry.name))
            leftOut.reason = kLeavesArchive;
        else if (isArchiveFile(name))
            leftOut = {{}, kArchiveInside, true, false};
        else if (!isSourceFile(name))
            leftOut = {{}, kNotASource, false, false};
        if (leftOut.reason.empty()) {
            listing.sources.push_back(std::move(entry));
        } else {
            leftOut.name = std::move(entry.name);
            listing.leftOut.push_back(std::move(leftOut));
        }
    }
    entries = {};
    std::sort(listing.sources.begin(), listing.sources.end(), [](const ZipEntry& a, const ZipEntry& b) {
        return naturalPathLess(pathFromUtf8(a.name), pathFromUtf8(b.name));
    });
    listing.byName.resize(listing.sources.size());
    for (std::uint32_t i = 0; i < listing.byName.size(); ++i) listing.byName[i] = i;
    std::sort(listing.byName.begin(), listing.byName.end(),
              [&](std::uint32_t a, std::uint32_t b) { return listing.sources[a].name < listing.sources[b].name; });
    if (listing.sources.empty()) listing.refusal = kNoSourcesInArchive;
    return listing;
}

// Whether the entry is read ahead for the check of the whole archive: one
// that can be read at all.
bool isCheckedAhead(const ZipEntry& entry) { return !entry.encrypted && isReadMethod(entry.compressionMethod); }

std::string damagedReason(const ZipEntry& entry, const StepResult& read) {
    return "a damaged archive: " + entry.name + ": " + read.reason();
}

ArchiveListing refusedListing(std::string reason) {
    ArchiveListing listing;
    listing.refusal = std::move(reason);
    listing.unreadable = true;
    return listing;
}

class FileSource : public ByteSource {
public:
    explicit FileSource(const fs::path& path) : file_(path, std::ios::binary) {
        if (file_.seekg(0, std::ios::end)) size_ = static_cast<std::uint64_t>(file_.tellg());
    }
    bool isOpen() const { return file_.is_open(); }
    std::uint64_t size() const override { return size_; }
    bool readAt(std::uint64_t offset, void* into, std::size_t count) override {
        file_.clear();
        file_.seekg(static_cast<std::streamoff>(offset));
        file_.read(static_cast<char*>(into), static_cast<std::streamsize>(count));
        return file_.gcount() == static_cast<std::streamsize>(count);
    }

private:
    std::ifstream file_;
    std::uint64_t size_ = 0;
};

std::optional<FileStamp> stampOf(const fs::path& path) {
    const std::optional<FileIdentity> identity = fileIdentity(path);
    std::error_code sizeError, timeError;
    const auto size = fs::file_size(path, sizeError);
    const auto time = fs::last_write_time(path, timeError);
    if (!identity || sizeError || timeError) return std::nullopt;
    return FileStamp{*identity, size, static_cast<std::int64_t>(time.time_since_epoch().count())};
}

// Reads every source entry that can be read, with up to jobs threads, each
// with the archive open on its own; the first damaged one in the listing's
// order refuses the archive. Up to keptBytes of the bytes read go into kept,
// by place.
std::string firstDamage(const fs::path& path, const std::vector<ZipEntry>& sources, unsigned jobs,
                        std::size_t keptBytes, std::vector<std::vector<std::uint8_t>>& kept) {
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::size_t firstBad = sources.size();
    std::size_t keptSoFar = 0;
    std::string reason;
    kept.assign(keptBytes > 0 ? sources.size() : 0, {});
    auto check = [&] {
        FileSource source(path);
        ZipArchive archive(source);
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = next++; i < sources.size(); i = next++) {
            {
                std::lock_guard lock(mutex);
                if (i > firstBad) return;
            }
            if (!isCheckedAhead(sources[i])) continue;
            const StepResult read = archive.read(sources[i], kBankFileSize, bytes);
            std::lock_guard lock(mutex);
            if (!read.ok()) {
                if (i < firstBad) {
                    firstBad = i;
                    reason = damagedReason(sources[i], read);
                }
            } else if (keptSoFar + bytes.size() <= keptBytes) {
                keptSoFar += bytes.size();
                kept[i] = std::move(bytes);
                bytes = {};
            }
        }
    };
    const auto threads =
        static_cast<unsigned>(std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(sources.size(), 1)));
    std::vector<std::thread> helpers;
    try {
        for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(check);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones there are check it all.
    }
    check();
    for (std::thread& helper : helpers) helper.join();
    if (!reason.empty()) kept.clear();
    return reason;
}

}  // namespace

bool isArchiveFile(const fs::path& path) { return asciiLower(utf8FromPath(path.extension())) == ".zip"; }

const ZipEntry* ArchiveListing::findSource(std::string_view name) const {
    const auto found =
        std::lower_bound(byName.begin(), byName.end(), name,
                         [&](std::uint32_t place, std::string_view n) { return sources[place].name < n; });
    return found != byName.end() && sources[*found].name == name ? &sources[*found] : nullptr;
}

ArchiveListing listArchive(ZipArchive& archive) {
    std::vector<ZipEntry> entries;
    if (StepResult listed = archive.listEntries(entries); !listed.ok()) return refusedListing(listed.reason());
    ArchiveListing listing = sortEntries(std::move(entries), archive);
    std::vector<std::uint8_t> bytes;
    for (const ZipEntry& entry : listing.sources) {
        if (!isCheckedAhead(entry)) continue;
        if (StepResult read = archive.read(entry, kBankFileSize, bytes); !read.ok())
            return refusedListing(damagedReason(entry, read));
    }
    return listing;
}

StepResult readArchiveSource(ZipArchive& archive, const ZipEntry& entry, SourceFile& out) {
    std::vector<std::uint8_t> bytes;
    if (StepResult read = archive.read(entry, kBankFileSize, bytes); !read.ok()) return read;
    return parseSourceFile(bytes.data(), bytes.size(), out);
}

ListedArchive::ListedArchive(fs::path path, FileStamp stamp, ArchiveListing listing)
    : path_(std::move(path)), stamp_(stamp), listing_(std::move(listing)) {}

std::shared_ptr<const ListedArchive> ListedArchive::list(const fs::path& path, unsigned jobs, std::size_t keptBytes) {
    const std::optional<FileStamp> stamp = stampOf(path);
    FileSource source(path);
    if (!stamp || !source.isOpen())
        return std::make_shared<ListedArchive>(path, FileStamp{}, refusedListing("cannot open the archive"));
    ArchiveListing listing;
    {
        ZipArchive archive(source);
        std::vector<ZipEntry> entries;
        if (StepResult listed = archive.listEntries(entries); !listed.ok())
            return std::make_shared<ListedArchive>(path, *stamp, refusedListing(listed.reason()));
        listing = sortEntries(std::move(entries), archive);
    }
    std::vector<std::vector<std::uint8_t>> kept;
    if (std::string damage = firstDamage(path, listing.sources, jobs, keptBytes, kept); !damage.empty())
        listing = refusedListing(std::move(damage));
    // Listed from another file than the one stamped: its entries are refused
    // when they are read.
    auto listed = std::make_shared<ListedArchive>(path, *stamp, std::move(listing));
    listed->kept_ = std::move(kept);
    if (stampOf(path) != stamp) listed->changed_ = true;
    return listed;
}

StepResult ListedArchive::read(std::size_t place, SourceFile& out) const {
    if (place >= listing_.sources.size()) return StepResult::failed("no bank or program of this name in the archive");
    const ZipEntry& entry = listing_.sources[place];
    auto changed = [this] {
        changed_ = true;
        return StepResult::failed(std::string(kArchiveChanged));
    };
    if (changed_) return changed();
    if (stampOf(path_) != stamp_) return changed();
    std::vector<std::uint8_t> bytes;
    {
        std::lock_guard lock(keptMutex_);
        if (place < kept_.size()) bytes = std::move(kept_[place]);
    }
    // What the check read of the archive as it was listed.
    if (!bytes.empty()) return parseSourceFile(bytes.data(), bytes.size(), out);
    FileSource source(path_);
    if (!source.isOpen()) return StepResult::failed("cannot open the archive");
    ZipArchive archive(source);
    if (!archive.isOpen()) return changed();
    const StepResult read = archive.read(entry, kBankFileSize, bytes);
    // The entry was read whole when it was listed: failing now, it is not
    // the same entry.
    if (!read.ok() && isCheckedAhead(entry)) return changed();
    // Replaced while it was read: what was read may be of either file.
    if (stampOf(path_) != stamp_) return changed();
    if (!read.ok()) return read;
    return parseSourceFile(bytes.data(), bytes.size(), out);
}

void ListedArchive::checkAgain(unsigned jobs) const {
    if (changed_ || !listing_.refusal.empty()) return;
    auto sameEntry = [](const ZipEntry& a, const ZipEntry& b) {
        return a.name == b.name && a.claimedSize == b.claimedSize && a.directoryOffset == b.directoryOffset &&
               a.entryNumber == b.entryNumber;
    };
    ArchiveListing now;
    {
        FileSource source(path_);
        ZipArchive archive(source);
        std::vector<ZipEntry> entries;
        if (stampOf(path_) != stamp_ || !source.isOpen() || !archive.listEntries(entries).ok()) {
            changed_ = true;
            return;
        }
        now = sortEntries(std::move(entries), archive);
    }
    std::vector<std::vector<std::uint8_t>> none;
    if (!std::equal(now.sources.begin(), now.sources.end(), listing_.sources.begin(), listing_.sources.end(),
                    sameEntry) ||
        !firstDamage(path_, listing_.sources, jobs, 0, none).empty())
        changed_ = true;
}

RunInput::RunInput(fs::path file) : path(std::move(file)) {}

RunInput::RunInput(std::shared_ptr<const ListedArchive> archive, std::size_t source)
    : path(archiveEntryPath(archive->path(), archive->listing().sources.at(source).name)),
      archive(std::move(archive)),
      source(source) {}

RunInput RunInput::refused(fs::path file, std::string reason) {
    RunInput input(std::move(file));
    input.refusal = StepResult::failed(std::move(reason));
    return input;
}

const std::string& RunInput::entryName() const {
    static const std::string none;
    return archive ? archive->listing().sources[source].name : none;
}

StepResult readRunInput(const RunInput& input, SourceFile& out) {
    if (!input.refusal.ok()) return input.refusal;
    if (input.archive) return input.archive->read(input.source, out);
    return readSourceFile(input.path, out);
}

fs::path archiveEntryPath(const fs::path& archive, std::string_view entryName) {
    // The entry's name with the system's separators, as the rest of a path in
    // the editor's job has them; joined as text, so that a name left out for
    // starting at the root still shows its archive.
    fs::path path = archive;
    path += fs::path::preferred_separator;
    path += pathFromUtf8(entryName).make_preferred();
    return path;
}

std::vector<RunInput> inputsOfArchive(const std::shared_ptr<const ListedArchive>& archive) {
    const ArchiveListing& listing = archive->listing();
    if (!listing.refusal.empty()) return {RunInput::refused(archive->path(), listing.refusal)};
    std::vector<RunInput> inputs;
    inputs.reserve(listing.sources.size());
    for (std::size_t i = 0; i < listing.sources.size(); ++i) inputs.emplace_back(archive, i);
    return inputs;
}

}  // namespace qvx

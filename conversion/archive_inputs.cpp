#include "conversion/archive_inputs.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "conversion/zip_methods.h"
#include "support/mac_metadata.h"
#include "support/natural_order.h"
#include "support/source_files.h"
#include "support/utf8_text.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

// Archives whose entry index is kept between the reads of their entries.
constexpr std::size_t kIndexedArchives = 4;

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

// Sources and left-out entries by their names alone, nothing read.
ArchiveListing sortEntries(std::vector<ZipEntry>& entries) {
    ArchiveListing listing;
    std::unordered_set<std::string> names;
    for (ZipEntry& entry : entries) {
        if (entry.folder) continue;
        const fs::path name = pathFromUtf8(entry.name);
        std::string reason;
        if (isInMacMetadataFolder(entry.name))
            reason = kMacMetadataReason;
        else if (!names.insert(entry.name).second)
            reason = "a second entry of the same name";
        else if (!isPlainEntryName(entry.name))
            reason = "its name is not a plain relative path";
        else if (isArchiveFile(name))
            reason = "an archive inside an archive, which is not opened";
        else if (!isSourceFile(name))
            reason = "not a bank or program file";
        if (reason.empty())
            listing.sources.push_back(std::move(entry));
        else
            listing.leftOut.push_back({entry.name, std::move(reason)});
    }
    std::sort(listing.sources.begin(), listing.sources.end(), [](const ZipEntry& a, const ZipEntry& b) {
        return naturalPathLess(pathFromUtf8(a.name), pathFromUtf8(b.name));
    });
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

// The source entries of an archive by name, so that reading each of many
// entries does not walk the directory again. Kept for a few archives, and
// only while the file keeps its size and time.
struct ArchiveIndex {
    std::string key;
    std::unordered_map<std::string, ZipEntry> sources;
};

// The index of the archive at path, listed from archive unless it is kept;
// why not when its directory cannot be listed.
StepResult indexOf(const fs::path& path, ZipArchive& archive, std::shared_ptr<const ArchiveIndex>& found) {
    static std::mutex mutex;
    static std::vector<std::shared_ptr<const ArchiveIndex>> kept;
    std::error_code sizeError, timeError;
    const auto size = fs::file_size(path, sizeError);
    const auto time = fs::last_write_time(path, timeError);
    const std::string key = pathBytes(fs::absolute(path, sizeError)) + '\0' + std::to_string(size) + '\0' +
                            std::to_string(static_cast<long long>(time.time_since_epoch().count()));
    {
        std::lock_guard lock(mutex);
        for (const auto& index : kept)
            if (index->key == key) {
                found = index;
                return {};
            }
    }
    std::vector<ZipEntry> entries;
    if (StepResult listed = archive.listEntries(entries); !listed.ok()) return listed;
    auto index = std::make_shared<ArchiveIndex>();
    index->key = key;
    for (ZipEntry& entry : sortEntries(entries).sources) index->sources.emplace(entry.name, std::move(entry));
    std::lock_guard lock(mutex);
    if (kept.size() == kIndexedArchives) kept.erase(kept.begin());
    kept.push_back(index);
    found = std::move(index);
    return {};
}

StepResult readEntryInput(const fs::path& archivePath, const std::string& name, SourceFile& out) {
    FileSource source(archivePath);
    if (!source.isOpen()) return StepResult::failed("cannot open the archive");
    ZipArchive archive(source);
    if (!archive.isOpen()) return archive.opened();
    std::shared_ptr<const ArchiveIndex> index;
    if (StepResult indexed = indexOf(archivePath, archive, index); !indexed.ok()) return indexed;
    const auto found = index->sources.find(name);
    if (found == index->sources.end()) return StepResult::failed("no bank or program of this name in the archive");
    return readArchiveSource(archive, found->second, out);
}

}  // namespace

bool isArchiveFile(const fs::path& path) {
    std::string extension = utf8FromPath(path.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension == ".zip";
}

ArchiveListing listArchive(ZipArchive& archive) {
    std::vector<ZipEntry> entries;
    if (StepResult listed = archive.listEntries(entries); !listed.ok()) return {listed.reason(), {}, {}};
    ArchiveListing listing = sortEntries(entries);
    std::vector<std::uint8_t> bytes;
    std::vector<ZipEntry> sources;
    for (ZipEntry& entry : listing.sources) {
        if (!entry.encrypted && isReadMethod(entry.compressionMethod)) {
            if (StepResult read = archive.read(entry, kBankFileSize, bytes); !read.ok())
                return {"a damaged archive: " + entry.name + ": " + read.reason(), {}, {}};
            if (hasAppleDoubleName(utf8FromPath(pathFromUtf8(entry.name).filename())) &&
                startsAsAppleDouble(bytes.data(), bytes.size())) {
                listing.leftOut.push_back({entry.name, kMacMetadataReason});
                continue;
            }
        }
        sources.push_back(std::move(entry));
    }
    listing.sources = std::move(sources);
    // An AppleDouble file of any other file is a Mac's metadata too, not
    // (say) an archive inside the archive.
    std::unordered_map<std::string_view, const ZipEntry*> appleDoubleNamed;
    for (const ZipEntry& entry : entries)
        if (hasAppleDoubleName(utf8FromPath(pathFromUtf8(entry.name).filename())))
            appleDoubleNamed.emplace(entry.name, &entry);
    for (LeftOutEntry& left : listing.leftOut) {
        const auto found = appleDoubleNamed.find(left.name);
        if (left.reason == kMacMetadataReason || found == appleDoubleNamed.end()) continue;
        if (archive.read(*found->second, 4, bytes).ok() && startsAsAppleDouble(bytes.data(), bytes.size()))
            left.reason = kMacMetadataReason;
    }
    return listing;
}

StepResult readArchiveSource(ZipArchive& archive, const ZipEntry& entry, SourceFile& out) {
    std::vector<std::uint8_t> bytes;
    if (StepResult read = archive.read(entry, kBankFileSize, bytes); !read.ok()) return read;
    return parseSourceFile(bytes.data(), bytes.size(), out);
}

ArchiveListing listArchiveFile(const fs::path& path) {
    FileSource source(path);
    if (!source.isOpen()) return {"cannot open the archive", {}, {}};
    ZipArchive archive(source);
    return listArchive(archive);
}

fs::path archiveEntryPath(const fs::path& archive, std::string_view entryName) {
    // The entry's name with the system's separators, as the rest of a path in
    // the editor's job has them.
    return archive / pathFromUtf8(entryName).make_preferred();
}

std::optional<ArchiveEntryInput> archiveEntryOf(const fs::path& path) {
    fs::path prefix;
    for (auto step = path.begin(); step != path.end(); ++step) {
        prefix /= *step;
        std::error_code error;
        if (std::next(step) == path.end() || !isArchiveFile(prefix) || !fs::is_regular_file(prefix, error)) continue;
        std::string name;
        for (auto rest = std::next(step); rest != path.end(); ++rest) {
            if (!name.empty()) name += '/';
            name += utf8FromPath(*rest);
        }
        return ArchiveEntryInput{prefix, std::move(name)};
    }
    return std::nullopt;
}

StepResult readSourceInput(const fs::path& path, SourceFile& out) {
    if (const auto entry = archiveEntryOf(path)) return readEntryInput(entry->archive, entry->entryName, out);
    return readSourceFile(path, out);
}

}  // namespace qvx

#include "conversion/zip_archive.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "conversion/zip_entry_names.h"
#include "conversion/zip_methods.h"
#include "unzip.h"

namespace qvx {
namespace {

constexpr unsigned long kEncryptedFlag = 1u << 0;
constexpr unsigned long kUtf8NameFlag = 1u << 11;
constexpr std::size_t kInflateStep = 64 * 1024;
// The records of an entry as the zip format lays them out.
constexpr std::uint32_t kDirectoryRecordSignature = 0x02014b50;
constexpr std::size_t kDirectoryRecordSize = 46;
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::uint16_t kZip64ExtraField = 0x0001;

std::uint16_t little16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }
std::uint32_t little32(const std::uint8_t* at) {
    return little16(at) | static_cast<std::uint32_t>(little16(at + 2)) << 16;
}
std::uint64_t little64(const std::uint8_t* at) { return little32(at) | std::uint64_t{little32(at + 4)} << 32; }

constexpr const char* kDamagedData = "its data cannot be inflated";
constexpr const char* kCutShort = "its data is cut short";

std::string unzipReason(int error) {
    switch (error) {
    case UNZ_CRCERROR: return "its checksum does not match its contents";
    case UNZ_ERRNO: return kCutShort;
    default: return kDamagedData;
    }
}

}  // namespace

// minizip's file functions over a ByteSource; one open stream at a time.
// minizip asks for a few bytes at a time while it walks the directory, so
// the source is read in windows of kReadWindow bytes, the most it holds.
struct ZipArchive::Reader {
    explicit Reader(ByteSource& source) : source(source) {}
    ByteSource& source;
    std::uint64_t position = 0;
    bool failed = false;
    std::vector<std::uint8_t> window;
    std::uint64_t windowStart = 0;

    // Where minizip's first absolute seek since noteNextSeek() went: reading
    // an entry's directory record, minizip seeks to the record first.
    std::uint64_t notedSeek = 0;
    bool noting = false;

    static constexpr std::size_t kReadWindow = 64 * 1024;

    void noteNextSeek() { noting = true; }

    std::size_t readInto(std::uint8_t* into, std::size_t count) {
        const std::uint64_t size = source.size();
        const std::uint64_t available = position < size ? size - position : 0;
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, available));
        if (wanted >= kReadWindow) {
            if (!source.readAt(position, into, wanted)) return fail();
        } else if (wanted > 0) {
            if (position < windowStart || position + wanted > windowStart + window.size()) {
                window.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kReadWindow, available)));
                windowStart = position;
                if (!source.readAt(position, window.data(), window.size())) {
                    window.clear();
                    return fail();
                }
            }
            std::memcpy(into, window.data() + (position - windowStart), wanted);
        }
        position += wanted;
        return wanted;
    }
    std::size_t fail() {
        failed = true;
        return 0;
    }

    static voidpf ZCALLBACK open(voidpf opaque, const void*, int) { return opaque; }
    static uLong ZCALLBACK read(voidpf opaque, voidpf, void* into, uLong count) {
        return static_cast<uLong>(static_cast<Reader*>(opaque)->readInto(static_cast<std::uint8_t*>(into), count));
    }
    static uLong ZCALLBACK write(voidpf, voidpf, const void*, uLong) { return 0; }
    static ZPOS64_T ZCALLBACK tell(voidpf opaque, voidpf) { return static_cast<Reader*>(opaque)->position; }
    static long ZCALLBACK seek(voidpf opaque, voidpf, ZPOS64_T offset, int origin) {
        Reader& reader = *static_cast<Reader*>(opaque);
        const std::uint64_t base = origin == ZLIB_FILEFUNC_SEEK_CUR   ? reader.position
                                   : origin == ZLIB_FILEFUNC_SEEK_END ? reader.source.size()
                                                                      : 0;
        reader.position = base + offset;
        if (reader.noting && origin == ZLIB_FILEFUNC_SEEK_SET) {
            reader.notedSeek = reader.position;
            reader.noting = false;
        }
        return 0;
    }
    static int ZCALLBACK close(voidpf, voidpf) { return 0; }
    static int ZCALLBACK error(voidpf opaque, voidpf) { return static_cast<Reader*>(opaque)->failed ? 1 : 0; }
};

ZipArchive::ZipArchive(ByteSource& source) : reader_(std::make_unique<Reader>(source)) {
    zlib_filefunc64_def functions{};
    functions.zopen64_file = &Reader::open;
    functions.zread_file = &Reader::read;
    functions.zwrite_file = &Reader::write;
    functions.ztell64_file = &Reader::tell;
    functions.zseek64_file = &Reader::seek;
    functions.zclose_file = &Reader::close;
    functions.zerror_file = &Reader::error;
    functions.opaque = reader_.get();
    handle_ = unzOpen2_64("", &functions);
    if (!handle_) {
        opened_ = StepResult::failed("not a zip archive, or a damaged one: its directory cannot be found");
        return;
    }
}

StepResult ZipArchive::listEntries(std::vector<ZipEntry>& entries) {
    entries.clear();
    if (!handle_) return opened_;
    for (int status = unzGoToFirstFile(handle_); status != UNZ_END_OF_LIST_OF_FILE; status = unzGoToNextFile(handle_)) {
        ZipEntry entry;
        if (status != UNZ_OK || !describeCurrent(entry)) {
            const std::size_t number = entries.size() + 1;
            entries.clear();
            return StepResult::failed("a damaged archive: entry " + std::to_string(number) +
                                      " of its directory cannot be read");
        }
        entries.push_back(std::move(entry));
    }
    return {};
}

bool ZipArchive::describeCurrent(ZipEntry& entry, EntryRecord* record) {
    unz_file_info64 info{};
    unz64_file_pos position{};
    std::string name;
    reader_->noteNextSeek();
    if (unzGetCurrentFileInfo64(handle_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    if (record)
        *record = {reader_->notedSeek, info.compressed_size, static_cast<std::uint32_t>(info.crc),
                   static_cast<std::uint16_t>(info.flag)};
    name.assign(info.size_filename, '\0');
    std::string extraField(info.size_file_extra, '\0');
    if (unzGetCurrentFileInfo64(handle_, nullptr, name.data(), name.size(), extraField.data(), extraField.size(),
                                nullptr, 0) != UNZ_OK ||
        unzGetFilePos64(handle_, &position) != UNZ_OK)
        return false;
    entry.name = withoutCurrentFolderSteps(entryNameOf(name, (info.flag & kUtf8NameFlag) != 0, extraField));
    entry.claimedSize = info.uncompressed_size;
    entry.encrypted = (info.flag & kEncryptedFlag) != 0;
    entry.compressionMethod = info.compression_method;
    entry.folder = !name.empty() && name.back() == '/';
    entry.directoryOffset = position.pos_in_zip_directory;
    entry.entryNumber = position.num_of_file;
    return true;
}

ZipArchive::~ZipArchive() {
    if (handle_) unzClose(handle_);
}

StepResult ZipArchive::read(const ZipEntry& entry, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (!handle_) return opened_;
    if (entry.encrypted) return StepResult::failed("an encrypted entry, which is not read");
    const unz64_file_pos position{entry.directoryOffset, entry.entryNumber};
    ZipEntry found;
    EntryRecord record;
    if (unzGoToFilePos64(handle_, &position) != UNZ_OK || !describeCurrent(found, &record))
        return StepResult::failed("its directory record cannot be read");
    if (found.name != entry.name || found.claimedSize != entry.claimedSize ||
        found.compressionMethod != entry.compressionMethod)
        return StepResult::failed("the archive has changed since it was listed");
    if (!isReadMethod(entry.compressionMethod))
        return StepResult::failed("compressed with " + compressionMethodName(entry.compressionMethod) +
                                  ", which is not read: re-pack it with the Deflate method");
    if (entry.compressionMethod != zip_method::kStored && entry.compressionMethod != zip_method::kDeflated)
        return readDecoded(entry, record, maxBytes, bytes);
    if (unzOpenCurrentFile(handle_) != UNZ_OK) return StepResult::failed("its local header is damaged");
    std::string reason;
    bool whole = false;
    while (reason.empty()) {
        const std::size_t start = bytes.size();
        // One byte past maxBytes tells a longer entry from one of that size.
        const std::size_t step = std::min(kInflateStep, maxBytes + 1 - start);
        bytes.resize(start + step);
        const int count = unzReadCurrentFile(handle_, bytes.data() + start, static_cast<unsigned>(step));
        bytes.resize(start + std::max(count, 0));
        if (count < 0) {
            reason = unzipReason(count);
        } else if (count == 0) {
            whole = true;
            break;
        } else if (bytes.size() > maxBytes) {
            bytes.resize(maxBytes);
            break;
        }
    }
    const int closed = unzCloseCurrentFile(handle_);
    if (reason.empty() && whole && closed != UNZ_OK) reason = unzipReason(closed);
    if (reason.empty() && whole && bytes.size() != entry.claimedSize)
        reason = "it holds " + std::to_string(bytes.size()) + " bytes but claims " + std::to_string(entry.claimedSize);
    if (reason.empty()) return {};
    bytes.clear();
    return StepResult::failed(std::move(reason));
}

namespace {

// An entry's compressed bytes straight from the archive's source, in pieces.
class SourceInput : public CompressedInput {
public:
    SourceInput(ByteSource& source, std::uint64_t start, std::uint64_t size)
        : source_(source), at_(start), left_(size) {}
    std::size_t next(const std::uint8_t*& data) override {
        if (left_ == 0 || failed_) return 0;
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(left_, piece_.size()));
        if (!source_.readAt(at_, piece_.data(), count)) {
            failed_ = true;
            return 0;
        }
        at_ += count;
        left_ -= count;
        data = piece_.data();
        return count;
    }
    bool failed() const override { return failed_; }

private:
    ByteSource& source_;
    std::uint64_t at_;
    std::uint64_t left_;
    bool failed_ = false;
    std::vector<std::uint8_t> piece_ = std::vector<std::uint8_t>(64 * 1024);  // on the heap: a worker's stack is small
};

}  // namespace

// Where the entry's compressed data starts, found from its directory record
// (at record.at) through its local header. minizip finds it too, but opens
// only the methods it inflates itself.
std::optional<std::uint64_t> ZipArchive::dataStart(const ZipEntry& entry, const EntryRecord& record) {
    ByteSource& source = reader_->source;
    std::array<std::uint8_t, kDirectoryRecordSize> fixed{};
    if (!source.readAt(record.at, fixed.data(), fixed.size()) || little32(fixed.data()) != kDirectoryRecordSignature)
        return std::nullopt;
    const std::uint16_t nameSize = little16(&fixed[28]);
    const std::uint16_t extraSize = little16(&fixed[30]);
    std::uint64_t localOffset = little32(&fixed[42]);
    if (localOffset == 0xFFFFFFFFu) {
        // The true offset is in the ZIP64 field, after the sizes that are
        // given there too.
        std::vector<std::uint8_t> extra(extraSize);
        if (!source.readAt(record.at + kDirectoryRecordSize + nameSize, extra.data(), extra.size()))
            return std::nullopt;
        bool found = false;
        for (std::size_t at = 0; at + 4 <= extra.size() && !found;) {
            const std::uint16_t id = little16(&extra[at]);
            const std::size_t size = little16(&extra[at + 2]);
            if (at + 4 + size > extra.size()) break;
            if (id == kZip64ExtraField) {
                std::size_t field = at + 4;
                if (little32(&fixed[24]) == 0xFFFFFFFFu) field += 8;
                if (little32(&fixed[20]) == 0xFFFFFFFFu) field += 8;
                if (field + 8 > at + 4 + size) return std::nullopt;
                localOffset = little64(&extra[field]);
                found = true;
            }
            at += 4 + size;
        }
        if (!found) return std::nullopt;
    }
    // Offsets in the records count from the archive's start, which bytes
    // before it (a self-extracting archive) move: as far as they move the
    // directory record from where minizip's position says it is.
    if (record.at < entry.directoryOffset) return std::nullopt;
    const std::uint64_t local = localOffset + (record.at - entry.directoryOffset);
    std::array<std::uint8_t, kLocalHeaderSize> header{};
    if (local < localOffset || !source.readAt(local, header.data(), header.size()) ||
        little32(header.data()) != kLocalHeaderSignature || little16(&header[8]) != entry.compressionMethod)
        return std::nullopt;
    return local + kLocalHeaderSize + little16(&header[26]) + little16(&header[28]);
}

StepResult ZipArchive::readDecoded(const ZipEntry& entry, const EntryRecord& record, std::size_t maxBytes,
                                   std::vector<std::uint8_t>& bytes) {
    const std::optional<std::uint64_t> start = dataStart(entry, record);
    if (!start) return StepResult::failed("its local header is damaged");
    SourceInput input(reader_->source, *start, record.compressedSize);
    // One byte past maxBytes tells a longer entry from one of that size.
    const DecodingEnd end =
        decodeEntry({entry.compressionMethod, record.flags, entry.claimedSize}, input, maxBytes + 1, bytes);
    std::string reason;
    switch (end) {
    case DecodingEnd::outputFull: bytes.resize(maxBytes); return {};
    case DecodingEnd::damaged: reason = input.failed() ? kCutShort : kDamagedData; break;
    case DecodingEnd::cutShort: reason = kCutShort; break;
    case DecodingEnd::whole:
        if (bytes.size() != entry.claimedSize)
            reason =
                "it holds " + std::to_string(bytes.size()) + " bytes but claims " + std::to_string(entry.claimedSize);
        else if (crc32(0, bytes.data(), static_cast<uInt>(bytes.size())) != record.crc)
            reason = unzipReason(UNZ_CRCERROR);
        break;
    }
    if (reason.empty()) return {};
    bytes.clear();
    return StepResult::failed(std::move(reason));
}

}  // namespace qvx

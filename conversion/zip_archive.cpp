#include "conversion/zip_archive.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "support/utf8_text.h"
#include "unzip.h"

namespace qvx {
namespace {

constexpr unsigned long kEncryptedFlag = 1u << 0;
constexpr unsigned long kUtf8NameFlag = 1u << 11;
constexpr unsigned long kStored = 0;
constexpr unsigned long kDeflated = 8;
constexpr std::size_t kInflateStep = 64 * 1024;

// Code page 437 from 0x80 up; below that it is ASCII.
constexpr std::array<char16_t, 128> kCodePage437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// A stored UTF-8 name that is not valid UTF-8 gets U+FFFD in place of its
// bad bytes, as every other text of ours does.
std::string cleanUtf8(std::string_view name) {
    std::string clean;
    for (std::size_t at = 0; at < name.size();) appendUtf8(clean, decodeUtf8(name, at));
    return clean;
}

std::string unzipReason(int error) {
    switch (error) {
    case UNZ_CRCERROR: return "its checksum does not match its contents";
    case UNZ_ERRNO: return "its data is cut short";
    default: return "its data cannot be inflated";
    }
}

}  // namespace

std::string utf8FromCodePage437(std::string_view name) {
    std::string text;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        appendUtf8(text, byte < 0x80 ? char32_t{byte} : char32_t{kCodePage437High[byte - 0x80]});
    }
    return text;
}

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

    static constexpr std::size_t kReadWindow = 64 * 1024;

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
        reason_ = "not a zip archive, or a damaged one: its directory cannot be found";
        return;
    }
}

bool ZipArchive::listEntries(std::vector<ZipEntry>& entries) {
    entries.clear();
    if (!handle_) return false;
    for (int status = unzGoToFirstFile(handle_); status != UNZ_END_OF_LIST_OF_FILE; status = unzGoToNextFile(handle_)) {
        ZipEntry entry;
        if (status != UNZ_OK || !describeCurrent(entry)) {
            reason_ =
                "a damaged archive: entry " + std::to_string(entries.size() + 1) + " of its directory cannot be read";
            entries.clear();
            return false;
        }
        entries.push_back(std::move(entry));
    }
    return true;
}

bool ZipArchive::describeCurrent(ZipEntry& entry) {
    unz_file_info64 info{};
    unz64_file_pos position{};
    std::string name;
    if (unzGetCurrentFileInfo64(handle_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    name.assign(info.size_filename, '\0');
    if (unzGetCurrentFileInfo64(handle_, nullptr, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzGetFilePos64(handle_, &position) != UNZ_OK)
        return false;
    entry.name = (info.flag & kUtf8NameFlag) ? cleanUtf8(name) : utf8FromCodePage437(name);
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

std::string ZipArchive::read(const ZipEntry& entry, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (!handle_) return reason_;
    if (entry.encrypted) return "an encrypted entry, which is not read";
    const unz64_file_pos position{entry.directoryOffset, entry.entryNumber};
    ZipEntry found;
    if (unzGoToFilePos64(handle_, &position) != UNZ_OK || !describeCurrent(found))
        return "its directory record cannot be read";
    if (found.name != entry.name || found.claimedSize != entry.claimedSize)
        return "the archive has changed since it was listed";
    if (entry.compressionMethod != kStored && entry.compressionMethod != kDeflated)
        return "compressed with method " + std::to_string(entry.compressionMethod) +
               ", which is not read (only stored and deflated entries are)";
    if (unzOpenCurrentFile(handle_) != UNZ_OK) return "its local header is damaged";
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
    if (!reason.empty()) bytes.clear();
    return reason;
}

}  // namespace qvx

#pragma once

// Reading a zip archive through minizip, from any source of bytes (a file,
// or a file the browser hands out in slices): its directory, and one entry's
// bytes at a time, never more of them than the caller asks for.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvx {

// Random access to the archive's bytes.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Reads count bytes at offset into into; false when they are not all there.
    virtual bool readAt(std::uint64_t offset, void* into, std::size_t count) = 0;
};

struct ZipEntry {
    std::string name;  // UTF-8, as stored (flagged as UTF-8) or from code page 437
    std::uint64_t claimedSize = 0;
    bool encrypted = false;
    unsigned long compressionMethod = 0;  // 0 stored, 8 deflated
    bool folder = false;                  // a name ending in "/"
    // Where its directory record is, to return to it without a search.
    std::uint64_t directoryOffset = 0;
    std::uint64_t entryNumber = 0;
};

class ZipArchive {
public:
    // Finds the archive's directory; reason() tells why it could not.
    explicit ZipArchive(ByteSource& source);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool isOpen() const { return handle_ != nullptr; }
    const std::string& reason() const { return reason_; }
    // Every entry of the directory in its order; false with reason() set when
    // a record cannot be read.
    bool listEntries(std::vector<ZipEntry>& entries);

    // At most maxBytes of the entry's contents into bytes (the rest, however
    // much it claims, is not inflated). Its checksum is checked when the
    // whole entry was read. The entry must be one that listEntries gave for
    // these bytes (one from an earlier listing that no longer matches is
    // refused). Returns an empty text, or why it cannot be read.
    std::string read(const ZipEntry& entry, std::size_t maxBytes, std::vector<std::uint8_t>& bytes);

private:
    bool describeCurrent(ZipEntry& entry);

    struct Reader;
    std::unique_ptr<Reader> reader_;
    void* handle_ = nullptr;
    std::string reason_;
};

// A name stored in the old DOS code page 437, as UTF-8.
std::string utf8FromCodePage437(std::string_view name);

}  // namespace qvx

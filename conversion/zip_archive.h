#pragma once

// Reading a zip archive through minizip, from any source of bytes (a file,
// or a file the browser hands out in slices): its directory, and one entry's
// bytes at a time, never more of them than the caller asks for. minizip
// inflates stored and deflated entries; the other methods that are read
// (zip_methods.h) are decoded from the entry's bytes here.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/zip_entry_names.h"
#include "support/step_result.h"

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
    std::string name;  // UTF-8, however it was stored (zip_entry_names.h)
    std::uint64_t claimedSize = 0;
    bool encrypted = false;
    unsigned long compressionMethod = 0;  // as zip_methods.h names them
    bool folder = false;                  // a name ending in "/"
    // Where its directory record is, to return to it without a search.
    std::uint64_t directoryOffset = 0;
    std::uint64_t entryNumber = 0;
};

class ZipArchive {
public:
    // Finds the archive's directory; opened() tells whether it could.
    explicit ZipArchive(ByteSource& source);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool isOpen() const { return handle_ != nullptr; }
    // Whether its directory was found, or why not.
    const StepResult& opened() const { return opened_; }
    // Every entry of the directory in its order; a failure (and no entries)
    // when a record cannot be read.
    StepResult listEntries(std::vector<ZipEntry>& entries);

    // At most maxBytes of the entry's contents into bytes (the rest, however
    // much it claims, is not inflated). Its checksum is checked when the
    // whole entry was read. The entry must be one that listEntries gave for
    // these bytes (one from an earlier listing that no longer matches is
    // refused). A failure says why it cannot be read.
    StepResult read(const ZipEntry& entry, std::size_t maxBytes, std::vector<std::uint8_t>& bytes);

private:
    // What the directory record says besides what an entry keeps, and where
    // in the source it is.
    struct EntryRecord {
        std::uint64_t at = 0;
        std::uint64_t compressedSize = 0;
        std::uint32_t crc = 0;
        std::uint16_t flags = 0;
    };
    bool describeCurrent(ZipEntry& entry, EntryRecord* record = nullptr);
    std::optional<std::uint64_t> dataStart(const ZipEntry& entry, const EntryRecord& record);
    // An entry of a method that minizip does not inflate.
    StepResult readDecoded(const ZipEntry& entry, const EntryRecord& record, std::size_t maxBytes,
                           std::vector<std::uint8_t>& bytes);

    struct Reader;
    std::unique_ptr<Reader> reader_;
    void* handle_ = nullptr;
    StepResult opened_;
};

}  // namespace qvx

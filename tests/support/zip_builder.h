#pragma once

// Zip archives built in memory for the tests, honest or not: stored or
// deflated entries (or data of another method, compressed by the test),
// names flagged as UTF-8 or in code page 437, ZIP64 records, and entries
// whose headers lie about their size, checksum or encryption.

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qvx::test_support {

struct ZipBuilderEntry {
    std::string name;  // the stored bytes of the name
    std::vector<std::uint8_t> data;
    bool deflate = true;
    bool utf8Name = true;
    bool encrypted = false;         // the flag only; the data stays plain
    std::uint64_t claimedSize = 0;  // with lieAboutSize, the size the headers give
    bool lieAboutSize = false;
    bool breakChecksum = false;
    // With compressed given, the entry's data as some other method made it.
    std::uint16_t method = 0;
    std::vector<std::uint8_t> compressed{};
    std::uint16_t methodFlags = 0;
    // Extra fields of the entry's local header and directory record.
    std::vector<std::uint8_t> extraField{};
};

inline std::vector<std::uint8_t> deflateRaw(const std::vector<std::uint8_t>& data) {
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
    std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

class ZipBuilder {
public:
    explicit ZipBuilder(bool zip64 = false) : zip64_(zip64) {}

    ZipBuilder& add(ZipBuilderEntry entry) {
        entries_.push_back(std::move(entry));
        return *this;
    }
    ZipBuilder& add(const std::string& name, const std::vector<std::uint8_t>& data, bool deflate = true) {
        return add({name, data, deflate});
    }

    std::vector<std::uint8_t> bytes() const {
        std::vector<std::uint8_t> out, directory;
        for (const ZipBuilderEntry& entry : entries_) {
            const bool ownMethod = !entry.compressed.empty();
            const std::vector<std::uint8_t> stored = ownMethod       ? entry.compressed
                                                     : entry.deflate ? deflateRaw(entry.data)
                                                                     : entry.data;
            std::uint32_t crc =
                static_cast<std::uint32_t>(crc32(0, entry.data.data(), static_cast<uInt>(entry.data.size())));
            if (entry.breakChecksum) crc ^= 0x5a5a5a5a;
            const std::uint64_t size = entry.lieAboutSize ? entry.claimedSize : entry.data.size();
            const std::uint64_t offset = out.size();
            const std::uint16_t flags = (entry.utf8Name ? 0x800 : 0) | (entry.encrypted ? 1 : 0) | entry.methodFlags;
            const std::uint16_t method = ownMethod ? entry.method : entry.deflate ? 8 : 0;
            const std::uint16_t needed = zip64_ ? 45 : 20;

            std::vector<std::uint8_t> localExtra = entry.extraField, centralExtra = entry.extraField;
            if (zip64_) {
                put(localExtra, 0x0001, 2), put(localExtra, 16, 2), put(localExtra, size, 8),
                    put(localExtra, stored.size(), 8);
                put(centralExtra, 0x0001, 2), put(centralExtra, 24, 2), put(centralExtra, size, 8),
                    put(centralExtra, stored.size(), 8), put(centralExtra, offset, 8);
            }
            const std::uint32_t small = 0xFFFFFFFF;
            put(out, 0x04034b50, 4), put(out, needed, 2), put(out, flags, 2), put(out, method, 2);
            put(out, 0, 2), put(out, 0x21, 2), put(out, crc, 4);
            put(out, zip64_ ? small : stored.size(), 4), put(out, zip64_ ? small : size, 4);
            put(out, entry.name.size(), 2), put(out, localExtra.size(), 2);
            out.insert(out.end(), entry.name.begin(), entry.name.end());
            out.insert(out.end(), localExtra.begin(), localExtra.end());
            out.insert(out.end(), stored.begin(), stored.end());

            put(directory, 0x02014b50, 4), put(directory, 0x031E, 2), put(directory, needed, 2);
            put(directory, flags, 2), put(directory, method, 2), put(directory, 0, 2), put(directory, 0x21, 2);
            put(directory, crc, 4), put(directory, zip64_ ? small : stored.size(), 4);
            put(directory, zip64_ ? small : size, 4), put(directory, entry.name.size(), 2);
            put(directory, centralExtra.size(), 2), put(directory, 0, 2), put(directory, 0, 2);
            put(directory, 0, 2), put(directory, 0, 4), put(directory, zip64_ ? small : offset, 4);
            directory.insert(directory.end(), entry.name.begin(), entry.name.end());
            directory.insert(directory.end(), centralExtra.begin(), centralExtra.end());
        }
        const std::uint64_t directoryOffset = out.size();
        out.insert(out.end(), directory.begin(), directory.end());
        if (zip64_) {
            const std::uint64_t recordOffset = out.size();
            put(out, 0x06064b50, 4), put(out, 44, 8), put(out, 45, 2), put(out, 45, 2), put(out, 0, 4);
            put(out, 0, 4), put(out, entries_.size(), 8), put(out, entries_.size(), 8);
            put(out, directory.size(), 8), put(out, directoryOffset, 8);
            put(out, 0x07064b50, 4), put(out, 0, 4), put(out, recordOffset, 8), put(out, 1, 4);
        }
        put(out, 0x06054b50, 4), put(out, 0, 2), put(out, 0, 2);
        put(out, zip64_ ? 0xFFFF : entries_.size(), 2), put(out, zip64_ ? 0xFFFF : entries_.size(), 2);
        put(out, zip64_ ? 0xFFFFFFFF : directory.size(), 4), put(out, zip64_ ? 0xFFFFFFFF : directoryOffset, 4);
        put(out, 0, 2);
        return out;
    }

private:
    static void put(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
        for (int b = 0; b < bytes; ++b) out.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
    }

    bool zip64_;
    std::vector<ZipBuilderEntry> entries_;
};

}  // namespace qvx::test_support

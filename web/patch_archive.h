#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/step_result.h"

namespace qvx::web {

// When the entries were made, in local time, as a zip records it.
struct ArchiveTime {
    int year = 1980;
    int month = 1;  // 1 to 12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// One entry's contents deflated as PatchArchive does (raw deflate), for
// PatchArchive::addDeflated: the deflated bytes and the contents' CRC-32.
struct DeflatedEntry {
    std::string bytes;
    std::uint32_t crc = 0;
};
// Fails only when zlib cannot deflate (out of memory).
StepResult deflateEntry(std::string_view contents, DeflatedEntry& entry);

// A zip archive of patch files built in memory and handed out in pieces:
// each entry is deflated as it is added, and the bytes of the entries added
// so far can be taken at any time, so the archive is never held whole. It
// is written as ZIP64 when it needs to be (more than 65,535 entries, or
// past 4 GB).
class PatchArchive {
public:
    explicit PatchArchive(ArchiveTime time);
    ~PatchArchive();
    PatchArchive(const PatchArchive&) = delete;
    PatchArchive& operator=(const PatchArchive&) = delete;

    // path: "Init 2.repatch" or "Bank/Init 2.repatch".
    StepResult add(std::string_view path, std::string_view contents);

    // The same with contents already deflated (raw, as deflateEntry gives
    // them), so that many workers can deflate while one archive is written.
    StepResult addDeflated(std::string_view path, std::string_view deflated, std::uint32_t crc,
                           std::uint64_t contentsSize);

    // Writes the central directory; nothing can be added after it.
    StepResult finish();

    // The bytes written since the last call, to be copied before anything
    // else is done with the archive.
    std::string_view output() const { return sink_.bytes; }
    void dropOutput();

    std::uint64_t entryCount() const { return entries_; }
    std::uint64_t size() const { return sink_.start + sink_.bytes.size(); }

    // What the zip writer writes into: the archive's bytes from `start` on.
    // Seeks go back only into the entry being written, which is never taken
    // before it is complete.
    struct Sink {
        std::string bytes;
        std::uint64_t start = 0;
        std::uint64_t position = 0;
    };

private:
    StepResult openEntry(std::string_view path, bool raw);

    Sink sink_;
    void* zip_ = nullptr;
    ArchiveTime time_;
    std::uint64_t entries_ = 0;
};

}  // namespace qvx::web

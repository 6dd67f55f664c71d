// Fuzz target: the bytes of one zip archive through the core's reader, as
// every form reads a zip given to it: its directory sorted into sources and
// left out, then every source read and parsed. Any crash, sanitizer report
// or broken promise below is a finding.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "conversion/archive_inputs.h"
#include "conversion/zip_archive.h"

namespace {

void require(bool promise, const char* what) {
    if (promise) return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

class MemorySource : public qvx::ByteSource {
public:
    MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint64_t size() const override { return size_; }
    bool readAt(std::uint64_t offset, void* into, std::size_t count) override {
        if (offset > size_ || count > size_ - offset) return false;
        std::copy_n(data_ + offset, count, static_cast<std::uint8_t*>(into));
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemorySource source(data, size);
    qvx::ZipArchive archive(source);
    const qvx::ArchiveListing listing = qvx::listArchive(archive);
    require(listing.refusal.empty() || listing.sources.empty(), "a refused archive gives no source");
    require(!listing.unreadable || (!listing.refusal.empty() && listing.leftOut.empty()),
            "an archive that cannot be read gives nothing, and says why");
    require(!listing.sources.empty() || !listing.refusal.empty(), "an archive that gives nothing says why");
    for (const qvx::ZipEntry& entry : listing.sources) {
        require(!entry.folder && !entry.name.empty(), "a source is a named file");
        require(listing.findSource(entry.name) == &entry, "a source is found by its name");
        std::vector<std::uint8_t> bytes;
        const qvx::StepResult read = archive.read(entry, qvx::kBankFileSize, bytes);
        require(bytes.size() <= qvx::kBankFileSize, "no more than a bank is read");
        require(read.ok() || bytes.empty(), "a refused entry gives no bytes");
        qvx::SourceFile file;
        const qvx::StepResult parsed = qvx::readArchiveSource(archive, entry, file);
        require(parsed.ok() || file.programs.empty(), "a refused entry fills no programs");
    }
    return 0;
}

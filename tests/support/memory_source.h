#pragma once

// An archive's bytes held in memory, as the zip reader's source.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "conversion/zip_archive.h"

namespace qvx::test_support {

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t size() const override { return bytes_.size(); }
    bool readAt(std::uint64_t offset, void* into, std::size_t count) override {
        if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
        std::copy_n(bytes_.data() + offset, count, static_cast<std::uint8_t*>(into));
        return true;
    }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace qvx::test_support

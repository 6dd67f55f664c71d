#pragma once

// The compression methods of zip entries past stored and deflated (which
// minizip reads): what each is called, which are read, and their decoders,
// each writing at most the bytes the caller asks for, whatever the entry
// claims.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/compressed_input.h"

namespace qvx {

namespace zip_method {
constexpr unsigned long kStored = 0;
constexpr unsigned long kDeflated = 8;
constexpr unsigned long kDeflate64 = 9;
constexpr unsigned long kBzip2 = 12;
constexpr unsigned long kLzma = 14;
constexpr unsigned long kZstandardEarly = 20;  // the number first given to it, still written by some
constexpr unsigned long kZstandard = 93;
}  // namespace zip_method

// Whether entries compressed with method are read.
bool isReadMethod(unsigned long method);

// The method as its users know it ("PPMd"), or by its number ("method 77").
std::string compressionMethodName(unsigned long method);

// What a decoder may need of the entry besides its bytes.
struct CompressedEntry {
    unsigned long method = 0;
    std::uint16_t flags = 0;  // the general purpose flags of its header
    std::uint64_t claimedSize = 0;
};

// Decodes an entry of a read method other than stored and deflated into out,
// at most limit bytes of it.
DecodingEnd decodeEntry(const CompressedEntry& entry, CompressedInput& input, std::size_t limit,
                        std::vector<std::uint8_t>& out);

}  // namespace qvx

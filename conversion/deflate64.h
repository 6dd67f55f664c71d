#pragma once

// Deflate64, the variant of Deflate that zip method 9 names (Windows'
// compressed folders use it for large files): the blocks and codes of
// Deflate, with a window of 64 KiB, length code 285 standing for lengths of
// 3 to 65,538 (16 extra bits), and distance codes 30 and 31 (14 extra bits
// each) for the distances past 32 KiB.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "conversion/compressed_input.h"

namespace qvx {

// Inflates input into out, at most limit bytes of it; out holds what was
// inflated, also when the data turns out damaged.
DecodingEnd inflateDeflate64(CompressedInput& input, std::size_t limit, std::vector<std::uint8_t>& out);

}  // namespace qvx

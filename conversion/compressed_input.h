#pragma once

// What the decoders of a zip entry's compression methods share: the entry's
// compressed bytes, handed out a piece at a time as they are asked for, and
// how a decoding ended.

#include <cstddef>
#include <cstdint>

namespace qvx {

// The compressed bytes of one entry, in order.
class CompressedInput {
public:
    virtual ~CompressedInput() = default;
    // Points data at the next piece and gives its size; 0 at the end of the
    // entry's bytes, or when they cannot be read (failed() tells).
    virtual std::size_t next(const std::uint8_t*& data) = 0;
    virtual bool failed() const = 0;
};

enum class DecodingEnd {
    whole,       // the compressed data ended as its method says it ends
    outputFull,  // the output reached the limit the caller set; the rest is not decoded
    damaged,     // data that the method cannot produce
    cutShort,    // the compressed bytes ran out before the data ended
};

}  // namespace qvx

#include "conversion/deflate64.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qvx {
namespace {

constexpr unsigned kMaxCodeLength = 15;
// Codes up to this length are found with one look-up; longer ones (rare in
// practice) bit by bit.
constexpr unsigned kFastBits = 10;
constexpr unsigned kLiteralLengthCodes = 288;
constexpr unsigned kDistanceCodes = 32;
constexpr unsigned kEndOfBlock = 256;

// Length codes 257 to 285; Deflate64 gives 285 sixteen extra bits over a
// base of 3 where Deflate has the fixed length 258.
constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                       31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 3};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 16};
// Distance codes 0 to 31; 30 and 31 are Deflate64's own.
constexpr std::array<std::uint32_t, kDistanceCodes> kDistanceBase = {
    1,   2,   3,   4,   5,    7,    9,    13,   17,   25,   33,   49,    65,    97,    129,   193,
    257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::array<std::uint8_t, kDistanceCodes> kDistanceExtra = {
    0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
// The order in which a dynamic block gives the lengths of the code-length code.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

// A canonical Huffman code: a table for the codes of up to kFastBits bits,
// indexed by the next input bits, and the counts and symbols in code order
// for the longer ones.
struct HuffmanCode {
    // (symbol << 4) | length; 0 where the code is longer than kFastBits.
    std::array<std::uint16_t, 1u << kFastBits> fast{};
    std::array<std::uint16_t, kMaxCodeLength + 1> count{};
    std::array<std::uint16_t, kLiteralLengthCodes> symbols{};

    // False for lengths that give more codes than there is room for. A code
    // with room left over is taken: a symbol that has no code is found damaged
    // only if the data asks for it.
    bool build(const std::uint8_t* lengths, unsigned symbolCount) {
        fast.fill(0);
        count.fill(0);
        for (unsigned symbol = 0; symbol < symbolCount; ++symbol) ++count[lengths[symbol]];
        count[0] = 0;
        int left = 1;
        for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
            left = left * 2 - count[length];
            if (left < 0) return false;
        }
        std::array<std::uint16_t, kMaxCodeLength + 2> offset{};
        for (unsigned length = 1; length <= kMaxCodeLength; ++length)
            offset[length + 1] = static_cast<std::uint16_t>(offset[length] + count[length]);
        for (unsigned symbol = 0; symbol < symbolCount; ++symbol)
            if (lengths[symbol] != 0) symbols[offset[lengths[symbol]]++] = static_cast<std::uint16_t>(symbol);

        // Codes are sent from their first bit on; the table is indexed by
        // the bits as they arrive, so each code goes in reversed.
        unsigned code = 0, index = 0;
        for (unsigned length = 1; length <= kFastBits; ++length) {
            for (unsigned n = 0; n < count[length]; ++n, ++code, ++index) {
                unsigned reversed = 0;
                for (unsigned bit = 0; bit < length; ++bit) reversed |= ((code >> bit) & 1u) << (length - 1 - bit);
                const auto entry = static_cast<std::uint16_t>((symbols[index] << 4) | length);
                for (unsigned slot = reversed; slot < fast.size(); slot += 1u << length) fast[slot] = entry;
            }
            code <<= 1;
        }
        return true;
    }
};

// The input as a stream of bits, first bit lowest. Past the end of the
// input it reads zero bytes and counts them, so that a decoder that used
// them is told the data was cut short.
class BitReader {
public:
    explicit BitReader(CompressedInput& input) : input_(input) {}

    // At least 57 bits in the buffer afterwards.
    void refill() {
        while (count_ <= 56) {
            if (at_ == end_ && !nextPiece()) {
                ++padding_;
            } else {
                bits_ |= std::uint64_t{*at_++} << count_;
            }
            count_ += 8;
        }
    }
    void need(unsigned n) {
        if (count_ < n) refill();
    }
    std::uint32_t peek(unsigned n) const { return static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << n) - 1)); }
    void drop(unsigned n) {
        bits_ >>= n;
        count_ -= n;
    }
    std::uint32_t take(unsigned n) {
        need(n);
        const std::uint32_t value = peek(n);
        drop(n);
        return value;
    }
    // Whether any bit from past the end of the input has been used.
    bool overrun() const { return padding_ * 8 > count_; }

    // To the next byte boundary, as a stored block starts.
    void alignToByte() { drop(count_ % 8); }
    // Copies count bytes, first those in the buffer, then straight from the
    // input; false when the input ends first.
    bool copyBytes(std::uint8_t* into, std::size_t count) {
        while (count > 0 && count_ > 0) {
            *into++ = static_cast<std::uint8_t>(take(8));
            --count;
        }
        if (overrun()) return false;
        while (count > 0) {
            if (at_ == end_ && !nextPiece()) return false;
            const auto piece = std::min<std::size_t>(count, static_cast<std::size_t>(end_ - at_));
            std::memcpy(into, at_, piece);
            into += piece;
            at_ += piece;
            count -= piece;
        }
        return true;
    }

private:
    bool nextPiece() {
        if (ended_) return false;
        const std::size_t size = input_.next(at_);
        if (size == 0) {
            ended_ = true;
            at_ = end_ = nullptr;
            return false;
        }
        end_ = at_ + size;
        return true;
    }

    CompressedInput& input_;
    const std::uint8_t* at_ = nullptr;
    const std::uint8_t* end_ = nullptr;
    bool ended_ = false;
    std::uint64_t bits_ = 0;
    unsigned count_ = 0;
    std::size_t padding_ = 0;
};

// The next symbol of code, or -1 for bits that are no code of it.
int decodeSymbol(BitReader& reader, const HuffmanCode& code) {
    reader.need(kMaxCodeLength);
    const std::uint16_t entry = code.fast[reader.peek(kFastBits)];
    if (entry != 0) {
        reader.drop(entry & 0xFu);
        return entry >> 4;
    }
    // Longer than kFastBits: one bit at a time, comparing with the first code
    // of each length.
    int value = 0, first = 0, index = 0;
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
        value |= static_cast<int>(reader.take(1));
        const int count = code.count[length];
        if (value - first < count) return code.symbols[static_cast<std::size_t>(index + value - first)];
        index += count;
        first = (first + count) << 1;
        value <<= 1;
    }
    return -1;
}

const HuffmanCode& fixedLiteralLengthCode() {
    static const HuffmanCode code = [] {
        std::array<std::uint8_t, kLiteralLengthCodes> lengths{};
        std::fill(lengths.begin(), lengths.begin() + 144, std::uint8_t{8});
        std::fill(lengths.begin() + 144, lengths.begin() + 256, std::uint8_t{9});
        std::fill(lengths.begin() + 256, lengths.begin() + 280, std::uint8_t{7});
        std::fill(lengths.begin() + 280, lengths.end(), std::uint8_t{8});
        HuffmanCode built;
        built.build(lengths.data(), kLiteralLengthCodes);
        return built;
    }();
    return code;
}

const HuffmanCode& fixedDistanceCode() {
    static const HuffmanCode code = [] {
        std::array<std::uint8_t, kDistanceCodes> lengths{};
        lengths.fill(5);
        HuffmanCode built;
        built.build(lengths.data(), kDistanceCodes);
        return built;
    }();
    return code;
}

class Inflater {
public:
    Inflater(CompressedInput& input, std::size_t limit, std::vector<std::uint8_t>& out)
        : reader_(input), limit_(limit), out_(out) {}

    DecodingEnd run() {
        out_.resize(limit_);
        const DecodingEnd end = blocks();
        out_.resize(position_);
        // Bits from past the end make any outcome a cut one.
        return reader_.overrun() ? DecodingEnd::cutShort : end;
    }

private:
    DecodingEnd blocks() {
        for (bool last = false; !last;) {
            if (reader_.overrun()) return DecodingEnd::cutShort;
            last = reader_.take(1) != 0;
            DecodingEnd end = DecodingEnd::whole;
            switch (reader_.take(2)) {
            case 0: end = storedBlock(); break;
            case 1: end = codedBlock(fixedLiteralLengthCode(), fixedDistanceCode()); break;
            case 2: end = dynamicBlock(); break;
            default: return DecodingEnd::damaged;
            }
            if (end != DecodingEnd::whole) return end;
        }
        return DecodingEnd::whole;
    }

    DecodingEnd storedBlock() {
        reader_.alignToByte();
        const std::uint32_t length = reader_.take(16);
        if ((reader_.take(16) ^ 0xFFFFu) != length) return DecodingEnd::damaged;
        const std::size_t room = limit_ - position_;
        const std::size_t copied = std::min<std::size_t>(length, room);
        if (!reader_.copyBytes(out_.data() + position_, copied)) return DecodingEnd::cutShort;
        position_ += copied;
        return copied < length || position_ == limit_ ? DecodingEnd::outputFull : DecodingEnd::whole;
    }

    DecodingEnd dynamicBlock() {
        const unsigned literalLengthCount = reader_.take(5) + 257;
        const unsigned distanceCount = reader_.take(5) + 1;
        const unsigned codeLengthCount = reader_.take(4) + 4;
        if (literalLengthCount > 286) return DecodingEnd::damaged;

        std::array<std::uint8_t, 19> codeLengthLengths{};
        for (unsigned n = 0; n < codeLengthCount; ++n)
            codeLengthLengths[kCodeLengthOrder[n]] = static_cast<std::uint8_t>(reader_.take(3));
        HuffmanCode codeLengthCode;
        if (!codeLengthCode.build(codeLengthLengths.data(), 19)) return DecodingEnd::damaged;

        // The lengths of both codes, one run through both.
        std::array<std::uint8_t, kLiteralLengthCodes + kDistanceCodes> lengths{};
        const unsigned total = literalLengthCount + distanceCount;
        for (unsigned n = 0; n < total;) {
            const int symbol = decodeSymbol(reader_, codeLengthCode);
            if (symbol < 0) return DecodingEnd::damaged;
            if (symbol < 16) {
                lengths[n++] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t repeated = 0;
            unsigned times = 0;
            if (symbol == 16) {
                if (n == 0) return DecodingEnd::damaged;
                repeated = lengths[n - 1];
                times = 3 + reader_.take(2);
            } else if (symbol == 17) {
                times = 3 + reader_.take(3);
            } else {
                times = 11 + reader_.take(7);
            }
            if (n + times > total) return DecodingEnd::damaged;
            std::fill_n(lengths.begin() + n, times, repeated);
            n += times;
        }
        // A block without an end is no block.
        if (lengths[kEndOfBlock] == 0) return DecodingEnd::damaged;
        if (!literalLength_.build(lengths.data(), literalLengthCount) ||
            !distance_.build(lengths.data() + literalLengthCount, distanceCount))
            return DecodingEnd::damaged;
        return codedBlock(literalLength_, distance_);
    }

    DecodingEnd codedBlock(const HuffmanCode& literalLength, const HuffmanCode& distance) {
        std::uint8_t* const out = out_.data();
        for (;;) {
            const int symbol = decodeSymbol(reader_, literalLength);
            if (symbol < 0) return DecodingEnd::damaged;
            if (symbol < 256) {
                out[position_++] = static_cast<std::uint8_t>(symbol);
                if (position_ == limit_) return DecodingEnd::outputFull;
                continue;
            }
            if (symbol == kEndOfBlock) return DecodingEnd::whole;
            const auto lengthCode = static_cast<unsigned>(symbol - 257);
            if (lengthCode >= kLengthBase.size()) return DecodingEnd::damaged;
            const std::size_t length = kLengthBase[lengthCode] + reader_.take(kLengthExtra[lengthCode]);
            const int distanceCode = decodeSymbol(reader_, distance);
            if (distanceCode < 0) return DecodingEnd::damaged;
            const std::size_t back = kDistanceBase[static_cast<std::size_t>(distanceCode)] +
                                     reader_.take(kDistanceExtra[static_cast<std::size_t>(distanceCode)]);
            if (back > position_) return DecodingEnd::damaged;

            const std::size_t copied = std::min(length, limit_ - position_);
            std::uint8_t* to = out + position_;
            const std::uint8_t* from = to - back;
            if (back >= copied) {
                std::memcpy(to, from, copied);
            } else {
                // The copy overlaps what it writes: a repeating pattern.
                for (std::size_t n = 0; n < copied; ++n) to[n] = from[n];
            }
            position_ += copied;
            if (position_ == limit_) return DecodingEnd::outputFull;
        }
    }

    BitReader reader_;
    const std::size_t limit_;
    std::vector<std::uint8_t>& out_;
    std::size_t position_ = 0;
    HuffmanCode literalLength_;
    HuffmanCode distance_;
};

}  // namespace

DecodingEnd inflateDeflate64(CompressedInput& input, std::size_t limit, std::vector<std::uint8_t>& out) {
    out.clear();
    if (limit == 0) return DecodingEnd::outputFull;
    return Inflater(input, limit, out).run();
}

}  // namespace qvx

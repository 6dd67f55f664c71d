#include "conversion/identical_patches.h"

#include <bit>
#include <cstring>

namespace qvx {
namespace {

// Each step is a bijection of the lane for a given word and tells any two
// words apart for a given lane, so that a single differing word always shows.
std::uint64_t stepFirst(std::uint64_t lane, std::uint64_t word) {
    lane = (lane ^ word) * 0x9E3779B97F4A7C15ull;
    return lane ^ (lane >> 29);
}

std::uint64_t stepSecond(std::uint64_t lane, std::uint64_t word) {
    lane = (lane ^ std::rotl(word, 31)) * 0xC2B2AE3D27D4EB4Full;
    return lane ^ (lane >> 31);
}

// Spreads every bit over the whole word (also a bijection).
std::uint64_t finalMix(std::uint64_t value) {
    value ^= value >> 33;
    value *= 0xFF51AFD7ED558CCDull;
    value ^= value >> 33;
    value *= 0xC4CEB9FE1A85EC53ull;
    return value ^ (value >> 33);
}

}  // namespace

PatchFingerprint fingerprintOf(std::string_view text) {
    std::uint64_t first = 0x243F6A8885A308D3ull;
    std::uint64_t second = 0x13198A2E03707344ull;
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= text.size(); at += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, sizeof word);
        first = stepFirst(first, word);
        second = stepSecond(second, word);
    }
    std::uint64_t tail = 0;
    if (at < text.size()) std::memcpy(&tail, text.data() + at, text.size() - at);
    first = stepFirst(first, tail);
    second = stepSecond(second, tail);
    return {finalMix(first), finalMix(second), text.size()};
}

}  // namespace qvx

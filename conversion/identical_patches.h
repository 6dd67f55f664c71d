#pragma once

// Skipping identical patches: a patch whose text equals one placed before in
// the same run need not be written again. A run keeps no texts for this,
// only each text's length and a 128-bit fingerprint of it.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace qvx {

// Two texts of different lengths, or of one length and differing in a single
// eight-byte word, never share a fingerprint; for other texts the chance is
// about one in 2^128.
struct PatchFingerprint {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    std::size_t size = 0;
    bool operator==(const PatchFingerprint&) const = default;
};

PatchFingerprint fingerprintOf(std::string_view text);

struct PatchFingerprintHash {
    std::size_t operator()(const PatchFingerprint& fingerprint) const {
        return static_cast<std::size_t>(fingerprint.first);
    }
};

// Where the first patch of each text went, in the order patches are offered.
template <typename Place>
class FirstPlaceOfEachText {
public:
    // The place of an earlier patch with this text; null when there was none,
    // and this one's place is remembered for the ones after it.
    const Place* earlier(const PatchFingerprint& text, const Place& place) {
        const auto [entry, first] = places_.try_emplace(text, place);
        return first ? nullptr : &entry->second;
    }

private:
    std::unordered_map<PatchFingerprint, Place, PatchFingerprintHash> places_;
};

}  // namespace qvx

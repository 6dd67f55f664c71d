#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace qvx {

// Appends the text of a number property: C's "%.6g" of the exact value in the
// "C" locale, but with an exponent of at least three digits ("1e-005"), as the
// target device's own files have it. A value that is not finite gives "0".
void appendNumberText(std::string& out, double value);

// The same text written at `at`, which has room for kMaxNumberTextSize
// characters; returns the end of the text.
inline constexpr std::size_t kMaxNumberTextSize = 16;  // "-1.23457e-308"
char* writeNumberText(char* at, double value);

// writeNumberText for single-precision values, remembering the texts of
// values met before: a bank repeats a few values (0, 0.5, 1, the stored
// choices) thousands of times. One per thread.
class NumberTextCache {
public:
    char* write(char* at, float value) {
        const auto bits = std::bit_cast<std::uint32_t>(value);
        Entry& entry = entries_[(bits * 0x9E3779B1u) >> 22];
        if (entry.length == 0 || entry.bits != bits) return remember(entry, at, value);
        std::memcpy(at, entry.text, kMaxNumberTextSize);
        return at + entry.length;
    }

private:
    struct Entry {
        std::uint32_t bits = 0;
        std::uint8_t length = 0;  // 0: empty
        char text[kMaxNumberTextSize];
    };
    std::array<Entry, 1024> entries_{};

    char* remember(Entry& entry, char* at, float value);
};

std::string numberText(double value);

}  // namespace qvx

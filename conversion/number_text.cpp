#include "conversion/number_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qvx {
namespace {

constexpr int kSignificantDigits = 6;
constexpr std::uint64_t kSmallestSixDigits = 100000;
constexpr std::uint64_t kPastSixDigits = 1000000;

constexpr std::uint64_t kPowersOfTen[] = {1,           10,           100,          1000,      10000,
                                          100000,      1000000,      10000000,     100000000, 1000000000,
                                          10000000000, 100000000000, 1000000000000};

constexpr std::uint64_t powerOfTen(int n) { return kPowersOfTen[n]; }

// 10^(n + 1) for n from -6 to 8, to sharpen the first guess of the decimal
// exponent; the exact arithmetic corrects a wrong guess.
constexpr float kNextPowers[] = {1e-5f, 1e-4f, 1e-3f, 1e-2f, 1e-1f, 1e0f, 1e1f, 1e2f,
                                 1e3f,  1e4f,  1e5f,  1e6f,  1e7f,  1e8f, 1e9f};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "4041424344454647484950515253545556575859606162636465666768697071727374757677787980"
    "81828384858687888990919293949596979899";

// Lays out six significant digits (100000 to 999999) with their decimal
// exponent the way "%.6g" does, trailing zeros dropped, but with an exponent
// of at least three digits. Pieces are copied in fixed widths, which may
// write past the text's end but never past kMaxNumberTextSize.
char* writeDigits(char* at, bool negative, std::uint32_t digits, int exponent) {
    char six[16] = "00000000";
    std::memcpy(six, kDigitPairs + 2 * (digits / 10000), 2);
    std::memcpy(six + 2, kDigitPairs + 2 * (digits / 100 % 100), 2);
    std::memcpy(six + 4, kDigitPairs + 2 * (digits % 100), 2);
    int kept = kSignificantDigits;
    while (kept > 1 && six[kept - 1] == '0') --kept;

    *at = '-';
    at += negative;
    if (exponent < -4 || exponent >= kSignificantDigits) {
        at[0] = six[0];
        at[1] = '.';
        std::memcpy(at + 2, six + 1, 8);
        at += kept > 1 ? kept + 1 : 1;
        const int magnitude = std::abs(exponent);
        at[0] = 'e';
        at[1] = exponent < 0 ? '-' : '+';
        at[2] = static_cast<char>('0' + magnitude / 100);
        std::memcpy(at + 3, kDigitPairs + 2 * (magnitude % 100), 2);
        return at + 5;
    }
    if (exponent >= 0) {
        const int whole = exponent + 1;
        std::memcpy(at, six, 8);
        if (kept <= whole) return at + whole;
        at[whole] = '.';
        std::memcpy(at + whole + 1, six + whole, 8);
        return at + kept + 1;
    }
    std::memcpy(at, "0.000000", 8);
    std::memcpy(at + 1 - exponent, six, 8);
    return at + 1 - exponent + kept;
}

// Any finite value, rounded from its exact binary value (ties to even).
// std::to_chars does that without looking at the locale; a standard library
// without floating to_chars (emscripten's libc++) leaves it to the C
// library's "%.5e", exact too, whose decimal point is skipped whatever it is.
template <typename Value>
char* writeAnyNumber(char* at, Value value) {
    char text[40];
    const char* end = text;
    if constexpr (requires(char* p) { std::to_chars(p, p, value, std::chars_format::scientific, 1); })
        end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, kSignificantDigits - 1).ptr;
    else
        end += std::snprintf(text, sizeof text, "%.*e", kSignificantDigits - 1, value);
    const char* from = text;
    const bool negative = *from == '-';
    if (negative) ++from;
    std::uint32_t digits = static_cast<std::uint32_t>(*from++ - '0');
    while (*from < '0' || *from > '9') ++from;  // the point
    for (int i = 1; i < kSignificantDigits; ++i) digits = digits * 10 + static_cast<std::uint32_t>(*from++ - '0');
    ++from;  // the 'e'
    if (*from == '+') ++from;
    int exponent = 0;
    std::from_chars(from, end, exponent);
    return writeDigits(at, negative, digits, exponent);
}

// Six significant digits of mantissa * 2^binaryExponent, rounded exactly
// (ties to even), with their decimal exponent, which may start one off.
std::uint32_t sixDigits(std::uint64_t mantissa, int binaryExponent, int& exponent) {
    for (;;) {
        const int scale = kSignificantDigits - 1 - exponent;
        std::uint64_t digits = 0, rest = 0, half = 0;
        if (scale >= 0 && binaryExponent < 0) {
            // The common case, values below a million: a power of two divides.
            const int shift = -binaryExponent;
            const std::uint64_t scaled = mantissa * powerOfTen(scale);
            digits = scaled >> shift;
            rest = scaled & ((std::uint64_t{1} << shift) - 1);
            half = std::uint64_t{1} << (shift - 1);
        } else {
            const std::uint64_t numerator = (mantissa << std::max(binaryExponent, 0)) * powerOfTen(std::max(scale, 0));
            const std::uint64_t denominator = powerOfTen(std::max(-scale, 0)) << std::max(-binaryExponent, 0);
            digits = numerator / denominator;
            rest = 2 * (numerator % denominator);
            half = denominator;  // rest is doubled instead
        }
        if (digits >= kPastSixDigits) {
            ++exponent;
            continue;
        }
        if (digits < kSmallestSixDigits) {
            --exponent;
            continue;
        }
        if (rest > half || (rest == half && digits % 2 == 1)) ++digits;
        if (digits == kPastSixDigits) {
            digits = kSmallestSixDigits;
            ++exponent;
        }
        return static_cast<std::uint32_t>(digits);
    }
}

// The same result for a single-precision value from 1e-5 to 1e9, which all
// property values but a few are, computed exactly in 64-bit integers: the
// value M * 2^E is scaled by 10^k so that six digits stand before the point,
// and the remainder decides the rounding.
char* writeSinglePrecision(char* at, double value) {
    const float single = static_cast<float>(value);
    const float magnitude = std::fabs(single);
    if (static_cast<double>(single) != value || !(magnitude >= 1e-5f && magnitude < 1e9f)) return nullptr;

    const auto bits = std::bit_cast<std::uint32_t>(magnitude);
    const std::uint64_t mantissa = (bits & 0x7FFFFFu) | 0x800000u;
    const int binaryExponent = static_cast<int>(bits >> 23) - 150;  // value = mantissa * 2^binaryExponent
    // floor(log10(2) * leading bit's exponent) is the decimal exponent or
    // one less; a look at the next power of ten mostly settles it.
    int exponent = ((binaryExponent + 23) * 78913) >> 18;
    exponent += magnitude >= kNextPowers[exponent + 6] ? 1 : 0;
    const std::uint32_t digits = sixDigits(mantissa, binaryExponent, exponent);
    return writeDigits(at, std::signbit(single), digits, exponent);
}

}  // namespace

char* writeNumberText(char* at, double value) {
    if (value == 0 || !std::isfinite(value)) {
        if (value == 0 && std::signbit(value)) *at++ = '-';
        *at++ = '0';
        return at;
    }
    if (char* end = writeSinglePrecision(at, value)) return end;
    return writeAnyNumber(at, value);
}

char* NumberTextCache::remember(Entry& entry, char* at, float value) {
    char* end = writeNumberText(at, static_cast<double>(value));
    entry.bits = std::bit_cast<std::uint32_t>(value);
    entry.length = static_cast<std::uint8_t>(end - at);
    std::memcpy(entry.text, at, kMaxNumberTextSize);
    return end;
}

void appendNumberText(std::string& out, double value) {
    char text[kMaxNumberTextSize];
    out.append(text, static_cast<std::size_t>(writeNumberText(text, value) - text));
}

std::string numberText(double value) {
    std::string text;
    appendNumberText(text, value);
    return text;
}

}  // namespace qvx

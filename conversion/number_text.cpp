#include "conversion/number_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace qvx {
namespace {

constexpr int kSignificantDigits = 6;
constexpr std::uint64_t kSmallestSixDigits = 100000;
constexpr std::uint64_t kPastSixDigits = 1000000;

constexpr std::uint64_t kPowersOfTen[] = {1,          10,          100,          1000,          10000,
                                           100000,     1000000,     10000000,     100000000,     1000000000,
                                           10000000000, 100000000000, 1000000000000};

constexpr std::uint64_t powerOfTen(int n) { return kPowersOfTen[n]; }

// 10^(n + 1) for n from -5 to 8, to sharpen the first guess of the decimal
// exponent; the exact arithmetic below corrects a wrong guess.
constexpr float kNextPowers[] = {1e-4f, 1e-3f, 1e-2f, 1e-1f, 1e0f, 1e1f, 1e2f,
                                 1e3f,  1e4f,  1e5f,  1e6f,  1e7f, 1e8f, 1e9f};

// Lays out six significant digits (100000 to 999999) with their decimal
// exponent the way "%.6g" does, trailing zeros dropped, but with an exponent
// of at least three digits.
void appendDigits(std::string& out, bool negative, std::uint32_t digits, int exponent) {
    char six[kSignificantDigits];
    for (int i = kSignificantDigits - 1; i >= 0; --i) {
        six[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    int kept = kSignificantDigits;
    while (kept > 1 && six[kept - 1] == '0') --kept;

    char text[24];
    char* at = text;
    if (negative) *at++ = '-';
    if (exponent < -4 || exponent >= kSignificantDigits) {
        *at++ = six[0];
        if (kept > 1) {
            *at++ = '.';
            for (int i = 1; i < kept; ++i) *at++ = six[i];
        }
        *at++ = 'e';
        *at++ = exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        *at++ = static_cast<char>('0' + magnitude / 100 % 10);
        *at++ = static_cast<char>('0' + magnitude / 10 % 10);
        *at++ = static_cast<char>('0' + magnitude % 10);
    } else if (exponent >= 0) {
        const int whole = exponent + 1;
        for (int i = 0; i < whole; ++i) *at++ = six[i];
        if (kept > whole) {
            *at++ = '.';
            for (int i = whole; i < kept; ++i) *at++ = six[i];
        }
    } else {
        *at++ = '0';
        *at++ = '.';
        for (int i = -1; i > exponent; --i) *at++ = '0';
        for (int i = 0; i < kept; ++i) *at++ = six[i];
    }
    out.append(text, static_cast<std::size_t>(at - text));
}

// Any finite value: std::to_chars rounds the exact binary value correctly
// (ties to even) and never looks at the locale.
void appendAnyNumber(std::string& out, double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific,
                                   kSignificantDigits - 1).ptr;
    const char* at = text;
    const bool negative = *at == '-';
    if (negative) ++at;
    std::uint32_t digits = static_cast<std::uint32_t>(*at++ - '0');
    ++at;  // the point
    for (int i = 1; i < kSignificantDigits; ++i) digits = digits * 10 + static_cast<std::uint32_t>(*at++ - '0');
    ++at;  // the 'e'
    if (*at == '+') ++at;
    int exponent = 0;
    std::from_chars(at, end, exponent);
    appendDigits(out, negative, digits, exponent);
}

// The same result for a single-precision value from 1e-5 to 1e9, which all
// property values but a few are, computed exactly in 64-bit integers: the
// value M * 2^E is scaled by 10^k so that six digits stand before the point,
// and the remainder decides the rounding, ties to even.
bool appendSinglePrecision(std::string& out, double value) {
    const float single = static_cast<float>(value);
    const float magnitude = std::fabs(single);
    if (static_cast<double>(single) != value || !(magnitude >= 1e-5f && magnitude < 1e9f)) return false;

    const auto bits = std::bit_cast<std::uint32_t>(magnitude);
    const std::uint64_t mantissa = (bits & 0x7FFFFFu) | 0x800000u;
    const int binaryExponent = static_cast<int>(bits >> 23) - 150;  // value = mantissa * 2^binaryExponent
    // floor(log10(2) * leading bit's exponent): the decimal exponent or one less.
    int exponent = ((binaryExponent + 23) * 78913) >> 18;
    if (exponent >= -5 && exponent < 9 && magnitude >= kNextPowers[exponent + 5]) ++exponent;
    for (;;) {
        const int scale = kSignificantDigits - 1 - exponent;
        const std::uint64_t numerator = (mantissa << std::max(binaryExponent, 0)) * powerOfTen(std::max(scale, 0));
        const int shift = std::max(-binaryExponent, 0);
        const std::uint64_t denominator = powerOfTen(std::max(-scale, 0)) << shift;
        // Values below a million divide by a power of two alone.
        std::uint64_t digits = scale >= 0 ? numerator >> shift : numerator / denominator;
        const std::uint64_t rest = scale >= 0 ? numerator & (denominator - 1) : numerator % denominator;
        if (digits >= kPastSixDigits) {
            ++exponent;
            continue;
        }
        if (digits < kSmallestSixDigits) {
            --exponent;
            continue;
        }
        const std::uint64_t twiceRest = 2 * rest;
        if (twiceRest > denominator || (twiceRest == denominator && digits % 2 == 1)) ++digits;
        if (digits == kPastSixDigits) {
            digits = kSmallestSixDigits;
            ++exponent;
        }
        appendDigits(out, std::signbit(single), static_cast<std::uint32_t>(digits), exponent);
        return true;
    }
}

}  // namespace

void appendNumberText(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += '0';
        return;
    }
    if (!appendSinglePrecision(out, value)) appendAnyNumber(out, value);
}

std::string numberText(double value) {
    std::string text;
    appendNumberText(text, value);
    return text;
}

}  // namespace qvx

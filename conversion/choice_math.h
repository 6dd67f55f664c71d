#pragma once

// The few arithmetic rules that turn normalised parameters into choices.
// Every product marked single precision must really be rounded to float:
// the build forbids FMA contraction and x87 excess precision for this.

#include <cstddef>
#include <cstdint>
#include <limits>

namespace qvx {

inline constexpr std::int32_t kInvalidChoice = std::numeric_limits<std::int32_t>::min();

// Truncation toward zero into 32 bits. NaN and values outside the range give
// INT32_MIN, the answer of the x86 conversion instruction, without its UB in C++.
constexpr std::int32_t truncateTowardZero(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return kInvalidChoice;
    return static_cast<std::int32_t>(value);
}

// Q(x, N): single-precision product, widened, plus 0.001, truncated.
inline std::int32_t quantise(float value, float steps) {
    const float product = value * steps;
    return truncateTowardZero(static_cast<double>(product) + 0.001);
}

// W(x, N): the value widened and multiplied in double precision, no offset.
inline std::int32_t quantiseWide(float value, double steps) {
    return truncateTowardZero(static_cast<double>(value) * steps);
}

// Reads a stored choice: integer part of the single-precision product.
inline std::int32_t decodeChoice(float value, float factor) {
    const float product = value * factor;
    return truncateTowardZero(product);
}

// Stores choice n in the middle of its step: (n + 0.5) * factor in single precision.
inline float encodeChoice(std::int32_t choice, float factor) {
    const float centred = static_cast<float>(choice) + 0.5f;
    return centred * factor;
}

// Truncates an index into a table of `size` entries, holding it to the table:
// below 0 (and NaN) gives the first entry, past the end the last.
constexpr std::size_t clampedIndex(double value, std::size_t size) {
    if (!(value >= 1.0)) return 0;
    if (value >= static_cast<double>(size - 1)) return size - 1;
    return static_cast<std::size_t>(value);
}

}  // namespace qvx

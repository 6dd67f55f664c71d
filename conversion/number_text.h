#pragma once

#include <cstddef>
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

std::string numberText(double value);

}  // namespace qvx

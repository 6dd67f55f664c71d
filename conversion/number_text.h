#pragma once

#include <string>

namespace qvx {

// Appends the text of a number property: C's "%.6g" of the exact value in the
// "C" locale, but with an exponent of at least three digits ("1e-005"), as the
// target device's own files have it. A value that is not finite gives "0".
void appendNumberText(std::string& out, double value);

std::string numberText(double value);

}  // namespace qvx

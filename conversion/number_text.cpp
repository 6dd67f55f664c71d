#include "conversion/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace qvx {
namespace {

constexpr int kSignificantDigits = 6;

// Drops trailing zeros of a fraction, and the point if nothing follows it.
std::string_view trimFraction(std::string_view digits) {
    if (digits.find('.') == std::string_view::npos) return digits;
    while (digits.back() == '0') digits.remove_suffix(1);
    if (digits.back() == '.') digits.remove_suffix(1);
    return digits;
}

}  // namespace

void appendNumberText(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += '0';
        return;
    }
    // std::to_chars rounds the exact binary value correctly (ties to even)
    // and never looks at the locale.
    char scientific[32];
    const auto sci = std::to_chars(scientific, scientific + sizeof scientific, value,
                                   std::chars_format::scientific, kSignificantDigits - 1);
    const std::string_view text(scientific, static_cast<std::size_t>(sci.ptr - scientific));
    const std::size_t e = text.find('e');
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);

    if (exponent < -4 || exponent >= kSignificantDigits) {
        out += trimFraction(text.substr(0, e));
        out += 'e';
        out += exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        if (magnitude < 100) out += '0';
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
        return;
    }
    char fixed[64];
    const auto fix = std::to_chars(fixed, fixed + sizeof fixed, value, std::chars_format::fixed,
                                   kSignificantDigits - 1 - exponent);
    out += trimFraction(std::string_view(fixed, static_cast<std::size_t>(fix.ptr - fixed)));
}

std::string numberText(double value) {
    std::string text;
    appendNumberText(text, value);
    return text;
}

}  // namespace qvx

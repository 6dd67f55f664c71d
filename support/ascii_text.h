#pragma once

// ASCII case, for the rules that fold only ASCII letters: extensions,
// Windows device names, the natural order.

#include <algorithm>
#include <string>
#include <string_view>

namespace qvx {

inline char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string asciiLower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return asciiLower(c); });
    return lower;
}

}  // namespace qvx

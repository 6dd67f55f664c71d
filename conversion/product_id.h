#pragma once

#include <algorithm>
#include <string_view>

namespace qvx {

// The product identifier goes into an XML attribute unescaped: allow only
// the characters of a reverse-domain name.
inline constexpr std::string_view kProductIdRule = "only letters, digits, '.', '-' and '_' are allowed";

inline bool isValidProductId(std::string_view id) {
    return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == '_';
    });
}

}  // namespace qvx

#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace qvx {

// The product identifier goes into an XML attribute unescaped: it must be a
// reverse-domain name, two or more parts joined by dots, each of letters,
// digits, '-' and '_' and starting with a letter or a digit.
inline constexpr std::string_view kProductIdRule =
    "must be a reverse-domain name such as com.example.Device (two or more parts joined by dots, made of letters, "
    "digits, '-' and '_')";

inline bool isProductIdCharacter(char c, bool first) {
    const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return alphanumeric || (!first && (c == '-' || c == '_'));
}

inline bool isValidProductId(std::string_view id) {
    std::size_t parts = 0;
    for (;;) {
        const std::string_view part = id.substr(0, id.find('.'));
        if (part.empty() || !isProductIdCharacter(part.front(), true) ||
            !std::all_of(part.begin(), part.end(), [](char c) { return isProductIdCharacter(c, false); }))
            return false;
        ++parts;
        if (part.size() == id.size()) return parts >= 2;
        id.remove_prefix(part.size() + 1);
    }
}

}  // namespace qvx

#include "support/natural_order.h"

#include "support/ascii_text.h"
#include "support/utf8_text.h"

namespace qvx {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A dot before everything, then the bytes in order, ASCII letters folded.
unsigned naturalRank(char c) { return c == '.' ? 0u : static_cast<unsigned char>(asciiLower(c)) + 1u; }

std::size_t digitRunEnd(std::string_view text, std::size_t start) {
    while (start < text.size() && isDigit(text[start])) ++start;
    return start;
}

// Negative, zero or positive as a sorts before, with or after b, ignoring
// case and leading zeros.
int naturalCompare(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::size_t aEnd = digitRunEnd(a, i), bEnd = digitRunEnd(b, j);
            while (i + 1 < aEnd && a[i] == '0') ++i;
            while (j + 1 < bEnd && b[j] == '0') ++j;
            // Without leading zeros, the longer number is the larger one.
            if (aEnd - i != bEnd - j) return aEnd - i < bEnd - j ? -1 : 1;
            if (const int digits = a.substr(i, aEnd - i).compare(b.substr(j, bEnd - j))) return digits;
            i = aEnd;
            j = bEnd;
            continue;
        }
        const unsigned aRank = naturalRank(a[i]), bRank = naturalRank(b[j]);
        if (aRank != bRank) return aRank < bRank ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    return j < b.size() ? -1 : 0;
}

}  // namespace

bool naturalLess(std::string_view a, std::string_view b) {
    const int order = naturalCompare(a, b);
    return order != 0 ? order < 0 : a < b;
}

bool naturalPathLess(const std::filesystem::path& a, const std::filesystem::path& b) {
    auto aPart = a.begin(), bPart = b.begin();
    for (; aPart != a.end() && bPart != b.end(); ++aPart, ++bPart) {
        const std::string aName = pathBytes(*aPart), bName = pathBytes(*bPart);
        if (aName != bName) return naturalLess(aName, bName);
    }
    return aPart == a.end() && bPart != b.end();
}

}  // namespace qvx

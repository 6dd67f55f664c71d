#include "support/file_name_cleaning.h"

#include <array>
#include <cstring>

#include "support/bounded_copy.h"

namespace qvx {
namespace {

using NameBuffer = std::array<char, kNameBufferSize>;

NameBuffer copyToBuffer(const char* text) {
    NameBuffer buffer{};
    copyBounded(buffer, text);
    return buffer;
}

}  // namespace

char fileNameCharacter(char c) {
    switch (c) {
    case ':': return '-';
    case '\\':
    case '/':
    case '*':
    case '"':
    case '<':
    case '>':
    case '|':
    case '?': return ' ';
    default: return c;
    }
}

std::size_t storedNameLength(const char* text) {
    std::size_t kept = 0;
    while (kept < kStoredNameLength) {
        const auto byte = static_cast<unsigned char>(text[kept]);
        if (byte < 0x20 || byte > 0x7F) break;
        ++kept;
    }
    return kept;
}

void cleanFileName(char* text) {
    NameBuffer work = copyToBuffer(text);
    const std::size_t kept = storedNameLength(work.data());
    for (std::size_t i = 0; i < kept; ++i) work[i] = fileNameCharacter(work[i]);
    work[kept] = '\0';
    std::memcpy(text, work.data(), kept + 1);
}

void trimLeadingUnprintable(char* text) {
    NameBuffer work = copyToBuffer(text);
    const char* start = work.data();
    while (*start != '\0' && static_cast<signed char>(*start) <= 32) ++start;
    if (*start == '\0') return;  // empty, or blanks only: unchanged
    std::memcpy(text, start, std::strlen(start) + 1);
}

}  // namespace qvx

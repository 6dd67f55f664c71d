#pragma once

// The one way texts are copied into fixed buffers: cut, never grown, and
// always ended by a NUL.

#include <array>
#include <cstddef>
#include <cstring>

namespace qvx {

// Copies at most maxChars bytes of text and a NUL into destination, which
// holds at least maxChars + 1 bytes. text is read up to its NUL or its
// maxChars-th byte, whichever comes first. A UTF-8 text cut short loses
// whole characters only.
inline void copyBounded(char* destination, const char* text, std::size_t maxChars) {
    std::size_t length = 0;
    while (length < maxChars && text[length] != '\0') ++length;
    if (text[length] != '\0')
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    std::memcpy(destination, text, length);
    destination[length] = '\0';
}

// The same into a whole buffer: at most its size - 1 characters.
template <std::size_t size>
void copyBounded(std::array<char, size>& destination, const char* text) {
    copyBounded(destination.data(), text, size - 1);
}
template <std::size_t size>
void copyBounded(char (&destination)[size], const char* text) {
    copyBounded(destination, text, size - 1);
}

}  // namespace qvx

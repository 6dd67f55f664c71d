#pragma once

// The cleaning of a name that is to become a file name: the 24-character
// rule of stored names, the characters a Windows file name cannot hold, and
// leading bytes that are not printable.

#include <cstddef>

namespace qvx {

inline constexpr std::size_t kNameBufferSize = 256;  // texts hold at most 255 characters

// Program names keep at most 24 characters from 0x20 to 0x7F (DEL
// included), and so do the file names made from them.
inline constexpr std::size_t kStoredNameLength = 24;

// How many leading characters of text that rule keeps: up to the first one
// outside the range, and at most kStoredNameLength.
std::size_t storedNameLength(const char* text);

// At most 24 leading characters from 0x20 to 0x7F, with the characters that a
// Windows file name cannot hold replaced (":" by "-", the others by a blank).
void cleanFileName(char* text);

// Removes the leading bytes that are not printable ASCII: blanks and
// controls (up to 0x20) and every byte from 0x80 on. A text made only of such
// bytes is left as it is. After cleanFileName only blanks can lead.
void trimLeadingUnprintable(char* text);

// The character a Windows file name holds in place of c: ":" becomes "-",
// the others it cannot hold a blank, every other character stays.
char fileNameCharacter(char c);

}  // namespace qvx

#pragma once

// Every text of ours that names a file is UTF-8, on every system: the
// dialogs, the registry, the command line and the job's fields hand paths
// on as UTF-8, and a path converts from and to it without loss. Characters
// are counted as a user counts them: one per code point, so one beyond the
// Basic Multilingual Plane (an emoji) is one, not two.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace qvx {

// The path a UTF-8 text names. Where paths are UTF-16 (Windows), bytes that
// are not UTF-8 become U+FFFD; where they are bytes, they stay as they are.
std::filesystem::path pathFromUtf8(std::string_view text);

// The path as UTF-8. A name the system holds but Unicode cannot (half of a
// surrogate pair on Windows) gets U+FFFD in its place.
std::string utf8FromPath(const std::filesystem::path& path);

// A path as text without loss: on POSIX systems its bytes as they are (which
// may not be valid UTF-8); on Windows its UTF-16 name in UTF-8, with an
// unpaired surrogate written as its own three bytes (as WTF-8 does).
std::string pathBytes(const std::filesystem::path& path);

// Wide texts, UTF-16 as the Win32 interface takes them (UTF-32 where wchar_t
// is four bytes), to and from UTF-8, with U+FFFD for what does not convert.
std::wstring wideFromUtf8(std::string_view text);
std::string utf8FromWide(std::wstring_view text);

// Characters (code points) in a UTF-8 text; a malformed byte counts as one.
std::size_t utf8CharacterCount(std::string_view text);

// The longest start of text with at most count characters, never ending
// inside one.
std::string_view utf8Prefix(std::string_view text, std::size_t count);

// Whether text is UTF-8 throughout: no malformed, overlong or surrogate
// sequence, nothing past U+10FFFF.
bool isValidUtf8(std::string_view text);

// Where the next character starts after the one at at; a malformed byte is
// a character of its own.
std::size_t nextUtf8Character(std::string_view text, std::size_t at);

// The code point at at, or U+FFFD for a malformed sequence; at moves past it.
char32_t decodeUtf8(std::string_view text, std::size_t& at);

// Appends code point as UTF-8 (U+FFFD for a surrogate or a value past U+10FFFF).
void appendUtf8(std::string& text, char32_t codePoint);

}  // namespace qvx

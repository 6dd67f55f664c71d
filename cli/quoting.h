#pragma once

// How the command shows a text or a path so that it is seen for what it is,
// in messages and listing rows alike.

#include <filesystem>
#include <string>
#include <string_view>

namespace qvx::cli {

// A text in single quotes, with quotes, backslashes and control characters
// escaped as in C: "'-'", "''".
std::string quotedText(std::string_view text);

// A path as messages show it: as it is, or quoted when it would not be seen
// for what it is (empty, blanks at either end, a leading quote, control
// characters).
std::string shownPath(const std::filesystem::path& path);

// A stored name as the listing shows it: quoted as a path is when a control
// character (a tab, a line break) would break its row, or when it starts
// with a quote and could be taken for a quoted name.
std::string shownName(std::string_view name);

// The byte as two lower-case hex digits, appended to text.
void appendHexByte(std::string& text, unsigned char byte);

}  // namespace qvx::cli

#pragma once

#include <string>
#include <string_view>

namespace qvx {

// The directory of a file path with its trailing separator: the extension is
// cut first, then everything after the last "/" (or else the last "\").
void directoryPart(const char* source, char* destination);
// The same for a path of any length. UTF-8 passes whole: the separators and
// the "." never occur inside a character's bytes.
std::string directoryPart(std::string_view path);

}  // namespace qvx

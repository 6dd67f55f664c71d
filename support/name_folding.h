#pragma once

#include <string>
#include <string_view>

namespace qvx {

// The form in which two names compare equal when a file system that ignores
// case (Windows, macOS) or Unicode form (macOS) could take them for one:
// normalised to NFC and case-folded by Unicode's full folding ("Été" and
// "été", "Café" composed and decomposed, "Straße" and "STRASSE" all meet).
// Unicode's rule, not any one file system's table: it also meets where
// Windows keeps two apart ("Straße" and "STRASSE"). It is only compared,
// never written: a name keeps its bytes.
// Bytes that are not UTF-8 stay as they are, their neighbours folded.
std::string foldedName(std::string_view name);

}  // namespace qvx

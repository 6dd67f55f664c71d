#pragma once

#include <string>
#include <string_view>

namespace qvx {

// The form in which two names compare equal when a file system that ignores
// case (Windows, macOS) or Unicode form (macOS) could take them for one:
// normalised to NFC and case-folded by Unicode's full folding ("Été" and
// "été", "Café" composed and decomposed, "Straße" and "STRASSE" all meet).
// It meets a little more often than any one of those file systems does,
// never less. It is only compared, never written: a name keeps its bytes.
// Bytes that are not UTF-8 stay as they are, their neighbours folded.
std::string foldedName(std::string_view name);

}  // namespace qvx

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qvx {

// Writes contents to a temporary file beside path and renames it into place,
// replacing an older file. A failed or interrupted write leaves no partial
// file behind. Returns an empty text on success, otherwise the reason.
std::string writeFileAtomically(const std::filesystem::path& path, std::string_view contents);

}  // namespace qvx

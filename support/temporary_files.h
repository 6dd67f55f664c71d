#pragma once

// What both platforms' atomic writes share: the name of the temporary file a
// patch is written under, and the rename that puts it in place.

#include <filesystem>
#include <string>

namespace qvx {

// ".NAME.TOKEN-COUNT.tmp" beside path: unique within the process by the
// counter, and across processes that write into the same folder by the
// random token.
std::string temporaryName(const std::filesystem::path& path);

// Moves a finished temporary file into place, replacing an older file; on
// failure the temporary file is removed. Returns an empty text on success,
// otherwise the reason.
std::string renameIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& path);

}  // namespace qvx

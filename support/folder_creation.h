#pragma once

#include <filesystem>
#include <string>

namespace qvx {

// Creates a folder with its missing parents. Returns an empty text when the
// folder is there afterwards, otherwise what stands in the way: a link that
// leads nowhere, a file where a folder should be, or the system's reason.
std::string createFolders(const std::filesystem::path& folder);

}  // namespace qvx

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "conversion/property_catalogue.h"

namespace qvx {

inline constexpr std::size_t kPatchLineCount = 1936;
inline constexpr std::string_view kPatchExtension = ".repatch";

// The patch file text of a converted program: 1936 lines, each ended by CR LF.
std::string patchText(const PropertySet& properties, std::string_view productId);

// Writes the patch file so that it appears whole or not at all.
// Returns an empty text on success, otherwise what went wrong.
std::string writeRepatchFile(const std::filesystem::path& path, const PropertySet& properties,
                             std::string_view productId);

}  // namespace qvx

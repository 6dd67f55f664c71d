#pragma once

// What the editor chooses and the conversion consumes: the chosen banks, the
// folders and the texts the editor shows about them. Texts are copied in with
// copyBounded (support/bounded_copy.h), which cuts them to 255 characters.

#include <array>
#include <cstdint>

namespace qvx {

inline constexpr std::size_t kJobTextSize = 256;  // at most 255 characters
inline constexpr std::size_t kMaxSourceFiles = 256;

using JobText = std::array<char, kJobTextSize>;

struct ConversionJob {
    std::array<JobText, kMaxSourceFiles> sourceNames{};  // as the file dialog returned them
    std::array<JobText, kMaxSourceFiles> sourcePaths{};  // full path of each chosen bank
    std::int32_t sourceCount = 0;
    JobText filesText{};   // shown in the first strip
    JobText folderText{};  // shown in the second strip
    JobText bankFolder{};  // where the file dialog opens
    JobText exportFolder{};
    JobText dialogResult{};
};

}  // namespace qvx

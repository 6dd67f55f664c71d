#pragma once

// What the editor chooses and the conversion consumes: the chosen banks, the
// folders and the texts the editor shows about them. Texts are copied in with
// copyBounded (support/bounded_copy.h), which cuts them to the field.

#include <array>
#include <cstdint>

namespace qvx {

// A path or text of the job holds at most 255 characters, counted as the
// user counts them; it is kept as UTF-8.
inline constexpr std::size_t kJobTextCharacters = 255;
inline constexpr std::size_t kJobTextSize = 4 * kJobTextCharacters + 1;  // up to four bytes each, and the NUL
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

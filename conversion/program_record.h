#pragma once

#include <array>
#include <cstddef>

#include "conversion/source_layout.h"

namespace qvx {

inline constexpr std::size_t kBankProgramCount = 128;

// One synthesizer program: normalised parameters and a cleaned name.
struct ProgramRecord {
    std::array<float, kParamCount> params{};
    std::array<char, 32> name{};
};

// Keeps the leading characters that storedNameLength counts (at most 24,
// from 0x20 to 0x7F); the first character outside that range ends the name.
void cleanProgramName(char* text);

}  // namespace qvx

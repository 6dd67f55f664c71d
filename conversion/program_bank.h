#pragma once

#include <array>
#include <cstddef>

#include "conversion/source_layout.h"

namespace qvx {

inline constexpr std::size_t kStoredNameLength = 24;  // characters kept of a name
inline constexpr std::size_t kBankProgramCount = 128;

// One synthesizer program: normalised parameters and a cleaned name.
struct ProgramRecord {
    std::array<float, kParamCount> params{};
    std::array<char, 32> name{};
};

using ProgramBank = std::array<ProgramRecord, kBankProgramCount>;

// Keeps at most 24 leading characters from 0x20 to 0x7F (DEL included);
// the first character outside that range ends the name.
void cleanProgramName(char* text);

}  // namespace qvx

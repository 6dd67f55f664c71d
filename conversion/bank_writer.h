#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/program_record.h"

namespace qvx {

// A program as a bank file stores it: a name of up to 28 bytes and 800 values.
struct ProgramImage {
    std::string name;
    std::array<float, kFileParamCount> params{};
};

// The bytes of a regular bank file ("FxBk") holding exactly 128 programs;
// missing programs are empty, extra ones are ignored.
std::vector<std::uint8_t> encodeBankFile(const std::vector<ProgramImage>& programs, std::uint32_t pluginId);

// The bytes of a regular single-program file ("FxCk").
std::vector<std::uint8_t> encodeProgramFile(const ProgramImage& program, std::uint32_t pluginId);

}  // namespace qvx

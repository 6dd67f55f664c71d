#pragma once

#include <cstdint>
#include <vector>

#include "conversion/bank_writer.h"

namespace qvx::demo {

// 128 varied, plausible programs: distinct names (and a tail of "Init"
// programs, as real banks have), programs saved by several synthesizer
// versions, both effect slots in use, some on the gater. The same on every
// platform: the values come from integer hashing, not from <random>.
// Another variant gives other values under the same names, as the banks of
// a large library do.
std::vector<ProgramImage> demoPrograms(std::uint32_t variant = 0);

}  // namespace qvx::demo

#pragma once

#include <vector>

#include "conversion/bank_writer.h"

namespace qvx::demo {

// 128 varied, plausible programs: distinct names (and a tail of "Init"
// programs, as real banks have), programs saved by several synthesizer
// versions, both effect slots in use, some on the gater. The same on every
// platform: the values come from integer hashing, not from <random>.
std::vector<ProgramImage> demoPrograms();

}  // namespace qvx::demo

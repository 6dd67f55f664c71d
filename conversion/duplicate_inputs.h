#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "conversion/archive_inputs.h"

namespace qvx {

// For each input, the index of the first input that is the same file, however
// it is named: both paths resolve to one, or lead to one file (a link,
// another case on Windows and macOS). An archive's entry is the same input as
// another when both are the same entry of one archive file, however the
// archive is named. An input met for the first time gets its own index.
std::vector<std::size_t> firstPlacesOfInputs(const std::vector<RunInput>& inputs);

}  // namespace qvx

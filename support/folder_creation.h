#pragma once

#include <filesystem>

#include "support/step_result.h"

namespace qvx {

// Creates a folder with its missing parents. Done when the folder is there
// afterwards, otherwise fails with what stands in the way: a link that leads
// nowhere, a file where a folder should be, or the system's reason.
StepResult createFolders(const std::filesystem::path& folder);

}  // namespace qvx

#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/step_result.h"

namespace qvx {

// Reads at most maxBytes from the start of a regular file into bytes. Anything
// else (a folder, a pipe, a device) is refused without waiting for data, and
// so is a path that cannot be opened.
StepResult readFileStart(const std::filesystem::path& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes);

// What tells two names of one file apart from two files: the device and the
// file number. Absent for a path that cannot be reached.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};

[[nodiscard]] std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path);

}  // namespace qvx

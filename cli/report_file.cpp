#include "cli/report_file.h"

#include <cstdint>
#include <optional>
#include <system_error>

#include "cli/quoting.h"
#include "support/file_input.h"

namespace qvx::cli {
namespace {

// The first bytes of every bank and program file.
constexpr std::string_view kSourceMagic = "CcnK";

bool startsAsSource(const std::filesystem::path& file) {
    std::vector<std::uint8_t> start;
    if (!readFileStart(file, kSourceMagic.size(), start).empty()) return false;  // not a regular file
    return std::string_view(reinterpret_cast<const char*>(start.data()), start.size()) == kSourceMagic;
}

}  // namespace

std::string reportFileProblem(const std::filesystem::path& file, const std::vector<std::filesystem::path>& inputs) {
    const std::optional<FileIdentity> identity = fileIdentity(file);
    if (!identity) return "";  // not there yet, or not to be reached: the write says why
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) return shownPath(file) + " is a folder";
    for (const std::filesystem::path& input : inputs)
        if (fileIdentity(input) == identity) return shownPath(file) + " is one of the inputs";
    if (startsAsSource(file)) return shownPath(file) + " is a bank or program file";
    return "";
}

}  // namespace qvx::cli

#include "cli/report_file.h"

#include <cstdint>
#include <optional>
#include <system_error>

#include "cli/quoting.h"
#include "support/ascii_text.h"
#include "support/file_input.h"
#include "support/temporary_files.h"
#include "support/utf8_text.h"

namespace qvx::cli {
namespace {

// The first bytes of every bank and program file.
constexpr std::string_view kSourceMagic = "CcnK";

bool startsAsSource(const std::filesystem::path& file) {
    std::vector<std::uint8_t> start;
    if (!readFileStart(file, kSourceMagic.size(), start).ok()) return false;  // not a regular file
    return std::string_view(reinterpret_cast<const char*>(start.data()), start.size()) == kSourceMagic;
}

constexpr std::string_view kPatchExtension = ".repatch";

// Whether two paths name one folder: the same folder by identity when both
// are there, else the same path once made absolute and resolved as far as
// it exists (a folder the run is still to make).
bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    const std::optional<FileIdentity> first = fileIdentity(a), second = fileIdentity(b);
    if (first && second) return *first == *second;
    if (first || second) return false;
    std::error_code error;
    const std::filesystem::path x = std::filesystem::weakly_canonical(std::filesystem::absolute(a, error), error);
    const std::filesystem::path y = std::filesystem::weakly_canonical(std::filesystem::absolute(b, error), error);
    return !error && x.lexically_normal() == y.lexically_normal();
}

// A patch's file name, or the name of the temporary file that becomes one
// (the run sweeps those of runs that died).
bool isPatchFileName(const std::filesystem::path& name) {
    const std::string text = utf8FromPath(name);
    return asciiLower(text).ends_with(kPatchExtension) || isTemporaryName(text, kPatchExtension) ||
           isNotYetLockedName(text, kPatchExtension);
}

}  // namespace

StepResult checkReportFile(const std::filesystem::path& file, const ReportNeighbours& run) {
    const std::filesystem::path exportFolder = run.exportFolder.empty() ? "." : run.exportFolder;
    if (sameFolder(file, exportFolder)) return StepResult::failed(shownPath(file) + " is the export folder");
    // Where the report goes, links followed: a link is written in place.
    std::error_code error;
    const std::filesystem::path resolved =
        std::filesystem::weakly_canonical(std::filesystem::absolute(file, error), error);
    if (!error && isPatchFileName(resolved.filename())) {
        const std::filesystem::path folder = resolved.parent_path();
        if (sameFolder(folder, exportFolder) || (run.perBank && sameFolder(folder.parent_path(), exportFolder)))
            return StepResult::failed(shownPath(file) + " is a patch file that this run writes into the export folder");
    }
    const std::optional<FileIdentity> identity = fileIdentity(file);
    if (!identity) return {};  // not there yet, or not to be reached: the write says why
    if (std::filesystem::is_directory(file, error)) return StepResult::failed(shownPath(file) + " is a folder");
    for (const std::filesystem::path& input : run.readFiles)
        if (fileIdentity(input) == identity) return StepResult::failed(shownPath(file) + " is one of the inputs");
    if (startsAsSource(file)) return StepResult::failed(shownPath(file) + " is a bank or program file");
    return {};
}

}  // namespace qvx::cli

#include "support/folder_creation.h"

#include <system_error>

#include "support/utf8_text.h"

namespace qvx {
namespace {

// Whether every existing part of a path is a folder; otherwise fails with the
// nearest one that is not, described.
StepResult checkExistingParts(const std::filesystem::path& folder) {
    for (std::filesystem::path part = folder; !part.empty(); part = part.parent_path()) {
        std::error_code error;
        const std::filesystem::file_status entry = std::filesystem::symlink_status(part, error);
        if (!error && std::filesystem::exists(entry)) {
            const std::filesystem::file_status target = std::filesystem::status(part, error);
            if (target.type() == std::filesystem::file_type::not_found) {
                std::error_code unreadable;
                const std::filesystem::path leadsTo = std::filesystem::read_symlink(part, unreadable);
                return StepResult::failed(utf8FromPath(part) + " is a link to " + utf8FromPath(leadsTo) +
                                          ", which does not exist");
            }
            // A link loop, a folder we may not enter.
            if (error) return StepResult::failed(utf8FromPath(part) + ": " + error.message());
            if (!std::filesystem::is_directory(target))
                return StepResult::failed(utf8FromPath(part) + " is not a folder");
            return {};
        }
        if (part == part.parent_path()) break;  // the root
    }
    return {};
}

}  // namespace

StepResult createFolders(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error && std::filesystem::is_directory(folder, error)) return {};
    if (StepResult parts = checkExistingParts(folder); !parts.ok()) return parts;
    return StepResult::failed(error ? error.message() : "not a folder");
}

}  // namespace qvx

#include "conversion/patch_placement.h"

#include <system_error>

#include "conversion/repatch_writer.h"
#include "support/file_output.h"
#include "support/folder_creation.h"
#include "support/utf8_text.h"

namespace qvx {

std::string createPatchFolder(const std::filesystem::path& folder) {
    if (folder.empty()) return {};
    const std::string problem = createFolders(folder);
    if (problem.empty()) return {};
    return "cannot create export folder " + utf8FromPath(folder) + ": " + problem;
}

void removeAbandonedPatchFiles(const std::filesystem::path& folder) {
    removeAbandonedTemporaryFiles(folder, kPatchExtension);
}

FileWriteResult writeRepatchFile(const std::filesystem::path& path, std::string_view text) {
    return writeFileAtomically(path, text);
}

bool folderExists(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::is_directory(folder.empty() ? std::filesystem::path(".") : folder, error);
}

std::string vanishedFolderReason(const std::filesystem::path& folder, bool isExportFolder) {
    return (isExportFolder ? "export folder " : "folder ") + utf8FromPath(folder) + " disappeared during the run";
}

}  // namespace qvx

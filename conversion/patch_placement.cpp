#include "conversion/patch_placement.h"

#include <system_error>

#include "conversion/repatch_writer.h"
#include "support/file_output.h"
#include "support/utf8_text.h"

namespace qvx {

std::string createPatchFolder(const std::filesystem::path& folder) {
    if (folder.empty()) return {};
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (!code && std::filesystem::is_directory(folder, code)) return {};
    return "cannot create export folder " + utf8FromPath(folder) + (code ? ": " + code.message() : "");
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

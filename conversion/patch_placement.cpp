#include "conversion/patch_placement.h"

#include "conversion/repatch_writer.h"
#include "support/utf8_text.h"

namespace qvx {

std::string openExportFolder(const std::filesystem::path& path, OutputFolder& folder) {
    const std::string problem = folder.openCreating(path);
    if (problem.empty()) return {};
    return "cannot create export folder " + utf8FromPath(path) + ": " + problem;
}

std::string openBankFolder(const OutputFolder& exportFolder, const std::filesystem::path& name,
                           const std::filesystem::path& path, OutputFolder& folder) {
    std::string problem = folder.openSubfolder(exportFolder, name, path);
    // A link is named as it stands: nothing was tried to be made there.
    if (problem.empty() || problem.ends_with("; not followed")) return problem;
    return "cannot create export folder " + utf8FromPath(path) + ": " + problem;
}

void sweepAndList(const OutputFolder& folder, FolderListing& listing) {
    if (folder.madeByUs()) {
        listing = {};
        listing.known = true;
        return;
    }
    removeAbandonedTemporaryFiles(folder, kPatchExtension, &listing);
}

FileWriteResult writeRepatchFile(const OutputFolder& folder, const FolderListing& listing,
                                 const std::filesystem::path& name, std::string_view text) {
    return writeFileAtomically(folder, listing, name, text);
}

FileWriteResult writeRepatchFile(const std::filesystem::path& path, std::string_view text) {
    return writeFileAtomically(path, text);
}

std::string vanishedFolderReason(const std::filesystem::path& folder, bool isExportFolder) {
    return (isExportFolder ? "export folder " : "folder ") + utf8FromPath(folder) + " disappeared during the run";
}

}  // namespace qvx

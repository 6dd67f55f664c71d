#include "editor/folder_selection.h"

#include <string>

#include "editor/source_selection.h"

namespace qvx {

bool takeExportFolder(ConversionJob& job, PlatformServices& services, const std::string& folder) {
    if (!fitsJobText(folder)) {
        copyJobText(job.dialogResult, "");
        services.showMessage(pathTooLongMessage(folder).c_str(), kWarningBox);
        return false;
    }
    copyJobText(job.dialogResult, folder.c_str());
    copyJobText(job.exportFolder, job.dialogResult.data());
    copyJobText(job.folderText, job.exportFolder.data());
    return true;
}

void selectExportFolder(ConversionJob& job, PlatformServices& services) {
    std::string chosen;
    const bool confirmed = services.browseForFolder(job.exportFolder.data(), chosen);
    if (!confirmed) {
        copyJobText(job.dialogResult, "");
        return;
    }
    takeExportFolder(job, services, chosen);
}

}  // namespace qvx

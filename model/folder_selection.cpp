#include "model/folder_selection.h"

#include <string>

#include "model/source_selection.h"
#include "support/bounded_copy.h"

namespace qvx {

bool takeExportFolder(ConversionJob& job, PlatformServices& services, const std::string& folder) {
    if (!fitsJobText(folder)) {
        copyBounded(job.dialogResult, "");
        services.showMessage(pathTooLongMessage(folder).c_str(), kWarningBox);
        return false;
    }
    copyBounded(job.dialogResult, folder.c_str());
    copyBounded(job.exportFolder, job.dialogResult.data());
    copyBounded(job.folderText, job.exportFolder.data());
    return true;
}

void selectExportFolder(ConversionJob& job, PlatformServices& services) {
    std::string chosen;
    const bool confirmed = services.browseForFolder(job.exportFolder.data(), chosen);
    if (!confirmed) {
        copyBounded(job.dialogResult, "");
        return;
    }
    takeExportFolder(job, services, chosen);
}

}  // namespace qvx

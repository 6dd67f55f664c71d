#include "editor/folder_selection.h"

#include <string>

#include "editor/source_selection.h"

namespace qvx {

void selectExportFolder(ConversionJob& job, PlatformServices& services) {
    std::string chosen;
    const bool confirmed = services.browseForFolder(job.exportFolder.data(), chosen);
    if (chosen.size() > kJobTextSize - 1) {
        copyJobText(job.dialogResult, "");
        services.showMessage(pathTooLongMessage(chosen).c_str(), 0x30);
        return;
    }
    copyJobText(job.dialogResult, confirmed ? chosen.c_str() : "");
    if (!confirmed) return;
    copyJobText(job.exportFolder, job.dialogResult.data());
    copyJobText(job.folderText, job.exportFolder.data());
}

}  // namespace qvx

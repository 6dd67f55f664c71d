#include "editor/folder_selection.h"

#include <string>

#include "editor/source_selection.h"
#include "support/bounded_copy.h"

namespace qvx {

void selectExportFolder(ConversionJob& job, PlatformServices& services) {
    std::string chosen;
    const bool confirmed = services.browseForFolder(job.exportFolder.data(), chosen);
    if (chosen.size() > kJobTextSize - 1) {
        copyBounded(job.dialogResult, "");
        services.showMessage(pathTooLongMessage(chosen).c_str(), 0x30);
        return;
    }
    copyBounded(job.dialogResult, confirmed ? chosen.c_str() : "");
    if (!confirmed) return;
    copyBounded(job.exportFolder, job.dialogResult.data());
    copyBounded(job.folderText, job.exportFolder.data());
}

}  // namespace qvx

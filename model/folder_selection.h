#pragma once

#include <string>

#include "model/conversion_job.h"
#include "support/platform_services.h"

namespace qvx {

// The second command: the folder dialog on the current export folder. A
// confirmed folder becomes the export folder and the second strip's text; a
// cancel changes neither, and a path the job cannot hold is refused with a
// message.
void selectExportFolder(ConversionJob& job, PlatformServices& services);

// Makes folder the export folder and the second strip's text, as a folder
// confirmed in the dialog; one of more than 255 characters is refused with a
// message. True when the folder was taken.
bool takeExportFolder(ConversionJob& job, PlatformServices& services, const std::string& folder);

}  // namespace qvx

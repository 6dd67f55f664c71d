#pragma once

// What a drop of files and folders onto the editor does to the job: banks
// are chosen as if they had been picked in the file dialog, and one folder
// dropped onto the export row becomes the export folder.

#include <string>
#include <vector>

#include "editor/conversion_job.h"
#include "model/archive_choice.h"
#include "support/platform_services.h"

namespace qvx {

// paths: what was dropped (UTF-8), in the order the system lists it.
// ontoExportRow: the drop landed on the export folder's button or strip.
//
// One folder dropped onto the export row becomes the export folder, as if
// confirmed in the folder dialog. Otherwise each dropped bank or program
// (*.fxb, *.fxp), those inside each dropped folder at every depth, sorted as
// qvxconvert -r takes a folder, and those inside each dropped zip make the
// new choice, with the dialog's summary and limits. A message names the
// dropped files that are left out and the entries refused, and counts the
// other files found in the folders and zips. Without any bank the choice
// stays as it was, and a message says why. The archives of a new choice go
// into archives.
void takeDroppedFiles(ConversionJob& job, ChosenArchives& archives, PlatformServices& services,
                      const std::vector<std::string>& paths, bool ontoExportRow);

}  // namespace qvx

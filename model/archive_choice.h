#pragma once

// A zip archive chosen in the dialog or dropped onto the editor stands for
// the banks and program files inside it, at every depth, as paths into it
// that the job holds. The archives are kept as they were listed, so that the
// conversion reads the same archive or notices that it changed.

#include <memory>
#include <string>
#include <vector>

#include "conversion/archive_inputs.h"
#include "model/left_out.h"

namespace qvx {

// The archives that the job's banks run through, as they were listed.
using ChosenArchives = std::vector<std::shared_ptr<const ListedArchive>>;

// A zip archive (a file named *.zip) that is there to be opened.
bool isArchiveChoice(const std::string& path);

// Lists the archive and appends the paths of its banks and program files to
// banks, in the order qvxconvert takes them, and the archive to archives.
// Names in leftOut, as "NAME (why)", the archive when it gives none and the
// entries of it that are named as left out (an archive inside, a name that
// would leave the archive); counts its other files. False when it gives none.
bool addArchiveBanks(const std::string& archive, std::vector<std::string>& banks, ChosenArchives& archives,
                     LeftOut& leftOut, bool& unreadable);

// The job's paths as the run's inputs: a path into one of the archives is
// that archive's entry.
std::vector<RunInput> inputsOfJob(const std::vector<std::string>& paths, const ChosenArchives& archives);

// The archive's path for a path into one of the archives, else the path.
std::string fileOutsideArchive(const std::string& path, const ChosenArchives& archives);

}  // namespace qvx

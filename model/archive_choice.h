#pragma once

// A zip archive chosen in the dialog or dropped onto the editor stands for
// the banks and program files inside it, at every depth, as paths into it
// that the conversion run reads.

#include <string>
#include <vector>

#include "model/left_out.h"

namespace qvx {

// A zip archive (a file named *.zip) that is there to be opened.
bool isArchiveChoice(const std::string& path);

// Appends the paths of the archive's banks and program files to banks, in
// the order qvxconvert takes them. Names in leftOut, as "NAME (why)", the
// archive when it gives none, the archives inside it, which are not opened,
// and the entries named as banks or programs that are refused (for a name
// that would leave the archive, say); counts its other files.
void addArchiveBanks(const std::string& archive, std::vector<std::string>& banks, LeftOut& leftOut);

// The file itself for a path into an archive: the archive's path.
std::string fileOutsideArchive(const std::string& path);

}  // namespace qvx

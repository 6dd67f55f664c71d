#pragma once

// A zip archive chosen in the dialog or dropped onto the editor stands for
// the banks and program files inside it, at every depth, as paths into it
// that the conversion run reads.

#include <string>
#include <vector>

namespace qvx {

// A zip archive (a file named *.zip) that is there to be opened.
bool isArchiveChoice(const std::string& path);

// Appends the paths of the archive's banks and program files to banks, in
// the order qvxconvert takes them; appends to leftOut, as "NAME (why)", the
// archive when it gives none, and the archives inside it, which are not
// opened.
void addArchiveBanks(const std::string& archive, std::vector<std::string>& banks, std::vector<std::string>& leftOut);

// The file itself for a path into an archive: the archive's path.
std::string fileOutsideArchive(const std::string& path);

}  // namespace qvx

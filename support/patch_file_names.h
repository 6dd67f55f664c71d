#pragma once

// The names of the files and folders a run makes: a program's patch file and
// a bank's folder, each always one name inside the export folder.

#include <string>
#include <string_view>

namespace qvx {

// The file name (without extension) of a program: the stored name cleaned and
// trimmed, "Program NNN" when nothing visible is left, and a Windows device
// name ("CON", "aux.1") made harmless with "_" ("CON_", "aux_.1").
std::string programFileName(std::string_view storedName, int programNumber);

// The subfolder a bank's patches go into, from the bank's file name without
// extension: always one folder inside the export folder, on every system.
// Separators and the characters Windows refuses are replaced as in file names,
// leading blanks are removed as from file names, trailing dots and blanks
// (which Windows drops) too, a device name
// gets "_" ("CON_"), and "Bank" stands for a name with nothing left ("..").
std::string bankFolderName(std::string_view bankStem);

}  // namespace qvx

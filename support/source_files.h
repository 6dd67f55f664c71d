#pragma once

// Which files a folder stands for, as the command line takes a folder and
// the editor takes a folder dropped onto it: the same files, in the same
// order.

#include <filesystem>
#include <string>
#include <vector>

namespace qvx {

// A bank (*.fxb) or a program file (*.fxp), by its extension in any case.
bool isSourceFile(const std::filesystem::path& path);
// A bank (*.fxb) alone.
bool isBankFile(const std::filesystem::path& path);

// The bank and program files of a folder (and, when recursive, of its
// subfolders), sorted by path. Anything named like a bank but not a folder
// is taken, so that a pipe, a broken link or a link loop is named and
// refused later. error receives why the folder could not be read (to the end).
std::vector<std::filesystem::path> sourceFilesIn(const std::filesystem::path& folder, bool recursive,
                                                 std::string& error);

}  // namespace qvx

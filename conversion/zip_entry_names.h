#pragma once

// The names of zip entries as UTF-8, however the tool that made the archive
// stored them: flagged as UTF-8, with a Unicode path extra field beside
// them (0x7075), as UTF-8 without a flag (Info-ZIP's zip on Linux and
// macOS), or in the old DOS code page 437, which the format takes for a name
// without the flag.

#include <string>
#include <string_view>

namespace qvx {

// The entry's name from its stored bytes, its UTF-8 flag (bit 11) and its
// directory record's extra field.
std::string entryNameOf(std::string_view stored, bool utf8Flag, std::string_view extraField);

// The name without its "." steps, as unpacking tools take it: bsdtar, given
// the folder ".", stores "./Leads/Acid.fxb", which unpacks as
// "Leads/Acid.fxb". Every other step stays as stored.
std::string withoutCurrentFolderSteps(std::string name);

// A name stored in the old DOS code page 437, as UTF-8.
std::string utf8FromCodePage437(std::string_view name);

}  // namespace qvx

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "conversion/bank_reader.h"
#include "support/name_helpers.h"

namespace qvx {

// Where the programs of one input go, relative to the export folder.
struct InputNames {
    std::string folder;                   // its own subfolder with one folder per bank, else empty
    std::vector<std::string> patchFiles;  // per program, in file order: "Init 2.repatch"
};

// Decides the patch file names of a run's inputs, and with one folder per
// bank the bank folders' names. Inputs must be named in input order: a name
// used before, ignoring case and Unicode form (UniqueNames), gets " 2", " 3", ...
class PatchNaming {
public:
    explicit PatchNaming(bool perBank) : perBank_(perBank) {}

    // inputStem is the input's file name without its extension.
    InputNames name(std::string_view inputStem, const SourceFile& source);

private:
    bool perBank_;
    UniqueNames flatNames_;
    UniqueNames folderNames_;
};

}  // namespace qvx

#include "conversion/patch_naming.h"

#include "conversion/repatch_writer.h"
#include "support/patch_file_names.h"

namespace qvx {

InputNames PatchNaming::name(std::string_view inputStem, const SourceFile& source) {
    InputNames names;
    UniqueNames perFolder;
    UniqueNames* claimed = &flatNames_;
    if (perBank_) {
        names.folder = folderNames_.claim(bankFolderName(inputStem), "");
        claimed = &perFolder;
    }
    names.patchFiles.reserve(source.programs.size());
    for (std::size_t g = 0; g < source.programs.size(); ++g) {
        const int number = static_cast<int>(g + 1);
        const std::string stem =
            claimed->claim(programFileName(source.programs[g].record.name.data(), number), kPatchExtension);
        names.patchFiles.push_back(stem + std::string(kPatchExtension));
    }
    return names;
}

}  // namespace qvx

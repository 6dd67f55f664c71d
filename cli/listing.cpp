#include "cli/listing.h"

#include <ostream>

#include "cli/quoting.h"
#include "conversion/number_text.h"

namespace qvx::cli {

std::filesystem::path inExportFolder(const std::filesystem::path& file, const std::filesystem::path& exportFolder) {
    return exportFolder.empty() ? file : file.lexically_relative(exportFolder);
}

void printListing(std::ostream& out, const RunReport& report, const std::filesystem::path& exportFolder, bool sameAs) {
    out << "file\tprogram\tname\tversion\tpatch" << (sameAs ? "\tsame as\n" : "\n");
    for (const InputOutcome& input : report.inputs) {
        for (const ProgramOutcome& program : input.programs) {
            out << shownPath(input.path) << '\t' << program.number << '\t' << shownName(program.storedName) << '\t'
                << numberText(program.savedVersion) << '\t' << shownPath(inExportFolder(program.file, exportFolder));
            if (sameAs)
                out << '\t' << (program.sameAs.empty() ? "" : shownPath(inExportFolder(program.sameAs, exportFolder)));
            out << '\n';
        }
    }
}

}  // namespace qvx::cli

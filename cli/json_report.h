#pragma once

// The run as JSON, for scripts: the report document of --report and the
// listing of --list --json, one object per program. The keys are documented
// in the README and kept stable; report_format counts changes that are not
// additions.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "conversion/archive_inputs.h"
#include "conversion/conversion_run.h"
#include "support/source_files.h"

namespace qvx::cli {

inline constexpr int kReportFormat = 1;

// A folder given on the command line and what was found in it.
struct FolderArgument {
    std::filesystem::path path;
    std::size_t files = 0;                  // banks and programs found
    std::string problem;                    // why it gave nothing, or could not be read to the end
    std::vector<SkippedFolder> unreadable;  // subfolders that could not be read
    std::vector<SkippedFolder> leftOut;     // links to folders, not followed
};

// A zip archive given on the command line: the entries it stands for, and
// the others.
struct ArchiveArgument {
    std::filesystem::path path;
    std::size_t files = 0;  // bank and program entries
    std::string problem;    // why it gave nothing
    // Its listing, held by the run's inputs too: the entries left out are
    // not copied (an archive may leave out hundreds of thousands).
    std::shared_ptr<const ListedArchive> listed;
    const std::vector<LeftOutEntry>& leftOut() const { return listed->listing().leftOut; }
};

// What the command was asked to do, as the report repeats it.
struct ReportRequest {
    std::string version;
    RunOptions run;  // its callback is not used
    bool recursive = false;
    bool quiet = false;
    std::vector<FolderArgument> folders;
    std::vector<ArchiveArgument> archives;
};

// The whole report, ending in a line break.
std::string reportDocument(const RunReport& report, const ReportRequest& request, int exitStatus);

// One line of JSON for each program, in the order of the text listing, the
// patches' paths relative to run's export folder.
void printJsonListing(std::ostream& out, const RunReport& report, const RunOptions& run);

}  // namespace qvx::cli

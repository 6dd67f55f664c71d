#include "cli/archive_arguments.h"

#include <ostream>
#include <system_error>

#include "cli/quoting.h"
#include "support/mac_metadata.h"

namespace qvx::cli {

bool takeArchiveArgument(const std::filesystem::path& path, std::vector<std::filesystem::path>& inputs,
                         ReportRequest& request, std::ostream& err, bool& complete) {
    std::error_code error;
    if (!isArchiveFile(path) || !std::filesystem::is_regular_file(path, error)) return false;
    ArchiveListing listing = listArchiveFile(path);
    if (listing.refusal.empty() && listing.sources.empty()) listing.refusal = "no .fxb or .fxp files in this archive";
    if (!listing.refusal.empty()) {
        err << "qvxconvert: " << shownPath(path) << ": " << listing.refusal << '\n';
        complete = false;
    }
    for (const LeftOutEntry& entry : listing.leftOut)
        if (isArchiveFile(entry.name) && entry.reason != kMacMetadataReason)
            err << "qvxconvert: " << shownPath(archiveEntryPath(path, entry.name)) << ": left out: " << entry.reason
                << '\n';
    for (const ZipEntry& entry : listing.sources) inputs.push_back(archiveEntryPath(path, entry.name));
    request.archives.push_back({path, listing.sources.size(), std::move(listing.refusal), std::move(listing.leftOut)});
    return true;
}

}  // namespace qvx::cli

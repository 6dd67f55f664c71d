#include "cli/archive_arguments.h"

#include <map>
#include <ostream>
#include <system_error>

#include "cli/quoting.h"
#include "report/run_summary.h"
#include "support/utf8_text.h"

namespace qvx::cli {

bool takeArchiveArgument(const std::filesystem::path& path, unsigned jobs, std::vector<RunInput>& inputs,
                         ReportRequest& request, std::ostream& err, std::vector<RunProblem>& leftOutProblems) {
    std::error_code error;
    if (!isArchiveFile(path) || !std::filesystem::is_regular_file(path, error)) return false;
    const std::shared_ptr<const ListedArchive> archive = ListedArchive::list(path, jobs, kKeptArchiveBytes);
    const ArchiveListing& listing = archive->listing();
    // Three of each reason, then how many more, as the run's problems are.
    std::map<std::string, std::size_t> shownOfReason;
    for (const LeftOutEntry& entry : listing.leftOut) {
        if (!entry.named) continue;
        const std::filesystem::path shown = archiveEntryPath(path, entry.name);
        if (++shownOfReason[std::string(entry.reason)] <= kShownPerReason)
            err << "qvxconvert: " << shownPath(shown) << ": left out: " << entry.reason << '\n';
        if (entry.problem) leftOutProblems.push_back({shown, std::string(entry.reason)});
    }
    for (const auto& [reason, count] : shownOfReason)
        if (count > kShownPerReason)
            err << "qvxconvert: " << shownPath(path) << ": "
                << counted(count - kShownPerReason, "more entry", "more entries") << " left out: " << reason << '\n';
    for (RunInput& input : inputsOfArchive(archive)) inputs.push_back(std::move(input));
    request.archives.push_back({path, listing.sources.size(), listing.refusal, archive});
    return true;
}

bool takeArchiveEntryArgument(const std::filesystem::path& path, unsigned jobs, std::vector<RunInput>& inputs,
                              ListedArchives& listed) {
    std::error_code error;
    if (std::filesystem::exists(path, error)) return false;
    std::filesystem::path archive;
    for (auto step = path.begin(); step != path.end(); ++step) {
        archive /= *step;
        if (std::next(step) == path.end() || !isArchiveFile(archive) ||
            !std::filesystem::is_regular_file(archive, error))
            continue;
        std::string name;
        for (auto rest = std::next(step); rest != path.end(); ++rest)
            name += (name.empty() ? "" : "/") + utf8FromPath(*rest);
        std::shared_ptr<const ListedArchive>& known = listed[archive];
        if (!known) known = ListedArchive::list(archive, jobs);
        const ArchiveListing& listing = known->listing();
        const ZipEntry* entry = listing.refusal.empty() ? listing.findSource(name) : nullptr;
        if (entry)
            inputs.emplace_back(known, static_cast<std::size_t>(entry - listing.sources.data()));
        else
            inputs.push_back(RunInput::refused(
                path, listing.refusal.empty() ? "no bank or program of this name in the archive" : listing.refusal));
        return true;
    }
    return false;
}

}  // namespace qvx::cli

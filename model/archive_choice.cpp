#include "model/archive_choice.h"

#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "conversion/conversion_run.h"
#include "support/utf8_text.h"

namespace qvx {

bool isArchiveChoice(const std::string& path) {
    const std::filesystem::path file = pathFromUtf8(path);
    std::error_code error;
    return isArchiveFile(file) && std::filesystem::is_regular_file(file, error);
}

bool addArchiveBanks(const std::string& archive, std::vector<std::string>& banks, ChosenArchives& archives,
                     LeftOut& leftOut, bool& unreadable) {
    const std::filesystem::path path = pathFromUtf8(archive);
    const std::string name = utf8FromPath(path.filename());
    std::shared_ptr<const ListedArchive> listed = ListedArchive::list(path, defaultJobs());
    const ArchiveListing& listing = listed->listing();
    if (!listing.refusal.empty()) {
        leftOut.named.push_back(name + " (" + listing.refusal + ")");
        unreadable = unreadable || listing.unreadable;
        return false;
    }
    for (const ZipEntry& entry : listing.sources) banks.push_back(utf8FromPath(archiveEntryPath(path, entry.name)));
    for (const LeftOutEntry& entry : listing.leftOut) {
        if (entry.named)
            leftOut.named.push_back(name + "/" + entry.name + " (" + std::string(entry.reason) + ")");
        else
            ++leftOut.otherFiles;
    }
    archives.push_back(std::move(listed));
    return true;
}

std::vector<RunInput> inputsOfJob(const std::vector<std::string>& paths, const ChosenArchives& archives) {
    std::unordered_map<std::string, RunInput> entries;
    for (const std::shared_ptr<const ListedArchive>& archive : archives)
        for (RunInput& input : inputsOfArchive(archive)) entries.emplace(utf8FromPath(input.path), std::move(input));
    std::vector<RunInput> inputs;
    for (const std::string& path : paths) {
        const auto entry = entries.find(path);
        inputs.push_back(entry != entries.end() ? entry->second : RunInput(pathFromUtf8(path)));
    }
    return inputs;
}

std::string fileOutsideArchive(const std::string& path, const ChosenArchives& archives) {
    for (const std::shared_ptr<const ListedArchive>& archive : archives) {
        const std::string file = utf8FromPath(archive->path());
        if (path.size() > file.size() && path.starts_with(file) &&
            (path[file.size()] == '/' || path[file.size()] == '\\'))
            return file;
    }
    return path;
}

}  // namespace qvx

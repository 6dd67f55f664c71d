#include "model/archive_choice.h"

#include <filesystem>
#include <system_error>

#include "conversion/archive_inputs.h"
#include "support/source_files.h"
#include "support/utf8_text.h"

namespace qvx {

bool isArchiveChoice(const std::string& path) {
    const std::filesystem::path file = pathFromUtf8(path);
    std::error_code error;
    return isArchiveFile(file) && std::filesystem::is_regular_file(file, error);
}

void addArchiveBanks(const std::string& archive, std::vector<std::string>& banks, LeftOut& leftOut) {
    const std::filesystem::path path = pathFromUtf8(archive);
    const std::string name = utf8FromPath(path.filename());
    const ArchiveListing listing = listArchiveFile(path);
    if (!listing.refusal.empty()) {
        leftOut.named.push_back(name + " (" + listing.refusal + ")");
        return;
    }
    if (listing.sources.empty()) leftOut.named.push_back(name + " (no banks in this archive)");
    for (const ZipEntry& entry : listing.sources) banks.push_back(utf8FromPath(archiveEntryPath(path, entry.name)));
    for (const LeftOutEntry& entry : listing.leftOut) {
        const std::filesystem::path entryName = pathFromUtf8(entry.name);
        if (isArchiveFile(entryName) || isSourceFile(entryName))
            leftOut.named.push_back(name + "/" + entry.name + " (" + entry.reason + ")");
        else
            ++leftOut.otherFiles;
    }
}

std::string fileOutsideArchive(const std::string& path) {
    const auto entry = archiveEntryOf(pathFromUtf8(path));
    return entry ? utf8FromPath(entry->archive) : path;
}

}  // namespace qvx

#include "model/archive_choice.h"

#include <filesystem>
#include <system_error>

#include "conversion/archive_inputs.h"
#include "support/mac_metadata.h"
#include "support/utf8_text.h"

namespace qvx {

bool isArchiveChoice(const std::string& path) {
    const std::filesystem::path file = pathFromUtf8(path);
    std::error_code error;
    return isArchiveFile(file) && std::filesystem::is_regular_file(file, error);
}

void addArchiveBanks(const std::string& archive, std::vector<std::string>& banks, std::vector<std::string>& leftOut) {
    const std::filesystem::path path = pathFromUtf8(archive);
    const std::string name = utf8FromPath(path.filename());
    const ArchiveListing listing = listArchiveFile(path);
    if (!listing.refusal.empty()) {
        leftOut.push_back(name + " (" + listing.refusal + ")");
        return;
    }
    if (listing.sources.empty()) leftOut.push_back(name + " (no banks in this archive)");
    for (const ZipEntry& entry : listing.sources) banks.push_back(utf8FromPath(archiveEntryPath(path, entry.name)));
    for (const LeftOutEntry& entry : listing.leftOut)
        if (isArchiveFile(pathFromUtf8(entry.name)) && entry.reason != kMacMetadataReason)
            leftOut.push_back(name + "/" + entry.name + " (" + entry.reason + ")");
}

std::string fileOutsideArchive(const std::string& path) {
    const auto entry = archiveEntryOf(pathFromUtf8(path));
    return entry ? utf8FromPath(entry->archive) : path;
}

}  // namespace qvx

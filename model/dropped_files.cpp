#include "model/dropped_files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "conversion/archive_inputs.h"
#include "model/archive_choice.h"
#include "model/folder_selection.h"
#include "model/source_selection.h"
#include "support/natural_order.h"
#include "support/path_parts.h"
#include "support/source_files.h"
#include "support/utf8_text.h"

namespace qvx {
namespace {

// A dropped item, converted from the system's UTF-8 once.
struct DroppedItem {
    std::string text;  // as dropped
    std::filesystem::path path;
    bool isFolder = false;
};

DroppedItem dropped(const std::string& text) {
    DroppedItem item{text, pathFromUtf8(text)};
    std::error_code error;
    item.isFolder = std::filesystem::is_directory(item.path, error);
    return item;
}

// The name a message gives a dropped item: its own, or the whole path of a
// drive's root.
std::string fileName(const std::filesystem::path& path, const std::string& text) {
    const std::string name = utf8FromPath(path.filename());
    return name.empty() ? text : name;
}

// The banks and programs of a dropped folder, at every depth, in the order
// qvxconvert -r takes them; what of it is left out, by name (subfolders that
// cannot be read, links to folders) or counted (other files).
void addFolderBanks(const DroppedItem& item, std::vector<std::string>& banks, LeftOut& leftOut) {
    const FolderScan scan = scanFolder(item.path, true);
    const std::string name = fileName(item.path, item.text);
    for (const std::filesystem::path& file : scan.files) banks.push_back(utf8FromPath(file));
    if (!scan.error.empty())
        leftOut.named.push_back(name + " (" + scan.error + ")");
    else if (scan.files.empty() && scan.unreadable.empty())
        leftOut.named.push_back(name + " (no banks (.fxb) or programs (.fxp) in this folder)");
    // Named from the dropped folder down, as the user knows them.
    const auto inside = [&](const std::filesystem::path& path) {
        return utf8FromPath(pathFromUtf8(name) / path.lexically_relative(item.path));
    };
    for (const SkippedFolder& folder : scan.unreadable)
        leftOut.named.push_back(inside(folder.path) + " (" + folder.reason + ")");
    for (const SkippedFolder& link : scan.linkedFolders)
        leftOut.named.push_back(inside(link.path) + " (" + link.reason + ")");
    // A zip in a folder is not opened, as qvxconvert -r opens none: named, as
    // it may well hold banks.
    std::vector<std::string> archives;
    for (const std::filesystem::path& file : scan.otherFiles) {
        if (isArchiveFile(file))
            archives.push_back(inside(file));
        else
            ++leftOut.otherFiles;
    }
    std::sort(archives.begin(), archives.end(), [](const std::string& a, const std::string& b) {
        return naturalPathLess(pathFromUtf8(a), pathFromUtf8(b));
    });
    for (const std::string& archive : archives)
        leftOut.named.push_back(archive + " (a zip archive inside a folder, which is not opened: drop the zip itself)");
}

// Where the next dialog opens, as the dialog itself gives it after a choice:
// for one bank its folder with the separator, for several their folder
// without one. A bank inside an archive counts as the archive.
std::string folderOfChoice(const std::vector<std::string>& banks, const ChosenArchives& archives) {
    const std::string first = fileOutsideArchive(banks[0], archives);
    return banks.size() == 1 ? directoryPart(first) : utf8FromPath(pathFromUtf8(first).parent_path());
}

}  // namespace

void takeDroppedFiles(ConversionJob& job, ChosenArchives& archives, PlatformServices& services,
                      const std::vector<std::string>& paths, bool ontoExportRow) {
    if (paths.empty()) return;
    std::vector<DroppedItem> items;
    for (const std::string& text : paths) items.push_back(dropped(text));
    if (ontoExportRow && items.size() == 1 && items[0].isFolder) {
        takeExportFolder(job, services, items[0].text);
        return;
    }

    std::vector<std::string> banks;
    LeftOut leftOut;
    ChosenArchives dropped;
    bool unreadableArchive = false;
    for (const DroppedItem& item : items) {
        if (isArchiveChoice(item.text)) {
            addArchiveBanks(item.text, banks, dropped, leftOut, unreadableArchive);
            continue;
        }
        if (!item.isFolder) {
            if (isSourceFile(item.path))
                banks.push_back(item.text);
            else
                leftOut.named.push_back(fileName(item.path, item.text));
            continue;
        }
        addFolderBanks(item, banks, leftOut);
    }

    if (banks.empty()) {
        services.showMessage(
            ((unreadableArchive ? "Nothing was chosen: a dropped zip archive could not be read.\n"
                                : "Nothing was chosen: no banks or programs (*.fxb, *.fxp) were dropped, nor any "
                                  "in the dropped folders and zip archives.\n") +
             leftOutText(leftOut))
                .c_str(),
            kWarningBox);
        return;
    }

    BankChoice choice;
    choice.paths = banks;
    choice.folder = folderOfChoice(banks, dropped);
    choice.archives = std::move(dropped);
    if (banks.size() == 1)
        choice.names = banks;
    else
        for (const std::string& bank : banks) choice.names.push_back(fileName(pathFromUtf8(bank), bank));
    if (takeBankChoice(job, archives, services, std::move(choice)) && !leftOut.empty())
        services.showMessage(
            ("Only banks and programs (*.fxb, *.fxp) are converted, also those in folders and zip archives. Left "
             "out:\n" +
             leftOutText(leftOut))
                .c_str(),
            kWarningBox);
}

}  // namespace qvx

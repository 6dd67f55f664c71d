#include "model/dropped_files.h"

#include <filesystem>
#include <system_error>

#include "model/archive_choice.h"
#include "model/folder_selection.h"
#include "model/source_selection.h"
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
    std::vector<std::string> leftOut;
    ChosenArchives dropped;
    bool unreadableArchive = false;
    for (const DroppedItem& item : items) {
        if (isArchiveChoice(item.text)) {
            addArchiveBanks(item.text, banks, dropped, leftOut, unreadableArchive);
            continue;
        }
        if (!item.isFolder) {
            if (isBankFile(item.path))
                banks.push_back(item.text);
            else
                leftOut.push_back(fileName(item.path, item.text));
            continue;
        }
        const FolderScan scan = scanFolder(item.path, false);
        bool anyBank = false;
        for (const std::filesystem::path& file : scan.files) {
            if (!isBankFile(file)) continue;
            banks.push_back(utf8FromPath(file));
            anyBank = true;
        }
        if (!scan.error.empty())
            leftOut.push_back(fileName(item.path, item.text) + " (" + scan.error + ")");
        else if (!anyBank)
            leftOut.push_back(fileName(item.path, item.text) + " (no banks in this folder)");
    }

    if (banks.empty()) {
        services.showMessage(
            ((unreadableArchive ? "Nothing was chosen: a dropped zip archive could not be read.\n"
                                : "Nothing was chosen: no banks (*.fxb) or zip archives were dropped.\n") +
             leftOutList(leftOut))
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
            ("Only banks (*.fxb) and the banks and programs in zip archives are converted; left out:\n" +
             leftOutList(leftOut))
                .c_str(),
            kWarningBox);
}

}  // namespace qvx

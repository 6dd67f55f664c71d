#include "model/dropped_files.h"

#include <filesystem>
#include <system_error>

#include "model/archive_choice.h"
#include "model/folder_selection.h"
#include "model/source_selection.h"
#include "support/name_helpers.h"
#include "support/source_files.h"
#include "support/utf8_text.h"

namespace qvx {
namespace {

bool isFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(pathFromUtf8(path), error);
}

// The name a message gives a dropped item: its own, or the whole path of a
// drive's root.
std::string fileName(const std::string& path) {
    const std::string name = utf8FromPath(pathFromUtf8(path).filename());
    return name.empty() ? path : name;
}

}  // namespace

void takeDroppedFiles(ConversionJob& job, PlatformServices& services, const std::vector<std::string>& paths,
                      bool ontoExportRow) {
    if (paths.empty()) return;
    if (ontoExportRow && paths.size() == 1 && isFolder(paths[0])) {
        takeExportFolder(job, services, paths[0]);
        return;
    }

    std::vector<std::string> banks;
    std::vector<std::string> leftOut;
    for (const std::string& path : paths) {
        if (isArchiveChoice(path)) {
            addArchiveBanks(path, banks, leftOut);
            continue;
        }
        if (!isFolder(path)) {
            if (isBankFile(pathFromUtf8(path)))
                banks.push_back(path);
            else
                leftOut.push_back(fileName(path));
            continue;
        }
        std::string error;
        bool anyBank = false;
        for (const std::filesystem::path& file : sourceFilesIn(pathFromUtf8(path), error)) {
            if (!isBankFile(file)) continue;
            banks.push_back(utf8FromPath(file));
            anyBank = true;
        }
        if (!error.empty())
            leftOut.push_back(fileName(path) + " (" + error + ")");
        else if (!anyBank)
            leftOut.push_back(fileName(path) + " (no banks in this folder)");
    }

    if (banks.empty()) {
        services.showMessage(
            ("Nothing was chosen: no banks (*.fxb) or zip archives were dropped.\n" + leftOutList(leftOut)).c_str(),
            kWarningBox);
        return;
    }

    BankChoice choice;
    choice.paths = banks;
    // The next dialog opens where the first bank is, beside its archive
    // when it is inside one.
    const std::string firstFile = fileOutsideArchive(banks[0]);
    if (banks.size() == 1) {
        choice.names = banks;
        choice.folder = directoryPart(firstFile);
    } else {
        for (const std::string& bank : banks) choice.names.push_back(fileName(bank));
        choice.folder = utf8FromPath(pathFromUtf8(firstFile).parent_path());
    }
    if (takeBankChoice(job, services, std::move(choice)) && !leftOut.empty())
        services.showMessage(
            ("Only banks (*.fxb) and the banks and programs in zip archives are converted; left out:\n" +
             leftOutList(leftOut))
                .c_str(),
            kWarningBox);
}

}  // namespace qvx

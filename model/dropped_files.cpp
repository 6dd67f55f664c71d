#include "model/dropped_files.h"

#include <filesystem>
#include <system_error>

#include "model/folder_selection.h"
#include "model/source_selection.h"
#include "support/name_helpers.h"
#include "support/source_files.h"
#include "support/utf8_text.h"

namespace qvx {
namespace {

constexpr std::size_t kNamesListed = 5;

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

// "NAME", one a line, the first few of them, then how many more.
std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < kNamesListed; ++i) text += "\n" + names[i];
    if (names.size() > kNamesListed) text += "\nand " + std::to_string(names.size() - kNamesListed) + " more";
    return text;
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
        services.showMessage(("Nothing was chosen: no banks (*.fxb) were dropped.\n" + listed(leftOut)).c_str(),
                             kWarningBox);
        return;
    }

    BankChoice choice;
    choice.paths = banks;
    if (banks.size() == 1) {
        choice.names = banks;
        choice.folder = directoryPart(banks[0]);
    } else {
        for (const std::string& bank : banks) choice.names.push_back(fileName(bank));
        choice.folder = utf8FromPath(pathFromUtf8(banks[0]).parent_path());
    }
    if (takeBankChoice(job, services, std::move(choice)) && !leftOut.empty())
        services.showMessage(("Only banks (*.fxb) are converted; left out:\n" + listed(leftOut)).c_str(), kWarningBox);
}

}  // namespace qvx

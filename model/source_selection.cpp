#include "model/source_selection.h"

#include <cstring>

#include "model/archive_choice.h"
#include "support/bounded_copy.h"
#include "support/path_parts.h"
#include "support/utf8_text.h"

namespace qvx {
namespace {

constexpr std::size_t kNamesListed = 5;

// For a choice of more banks than the job holds.
std::string leftOverMessage(std::size_t leftOut) {
    const std::string most = std::to_string(kMaxSourceFiles);
    return "The converter takes at most " + most + " banks at a time: the first " + most + " are chosen and " +
           std::to_string(leftOut) + (leftOut == 1 ? " bank was" : " banks were") +
           " left out.\n\nChoose the rest for another conversion.";
}

}  // namespace

FileChoice parseFileDialogBuffer(const char* buffer, std::size_t size, std::size_t fileOffset) {
    FileChoice choice;
    const std::size_t firstLength = strnlen(buffer, size);
    if (fileOffset < firstLength) {
        choice.single = true;
        choice.names.emplace_back(buffer, firstLength);
        choice.folder = directoryPart(choice.names[0]);
        return choice;
    }
    choice.folder.assign(buffer, firstLength);
    for (std::size_t at = firstLength + 1; at < size && buffer[at] != '\0';) {
        const std::size_t length = strnlen(buffer + at, size - at);
        choice.names.emplace_back(buffer + at, length);
        at += length + 1;
    }
    return choice;
}

std::string summariseChoice(const std::vector<std::string>& names, bool listWasCut) {
    std::string summary;
    bool leftOut = listWasCut;
    bool first = true;
    for (const std::string& name : names) {
        // The separator is not counted: a summary may reach 101 characters.
        if (utf8CharacterCount(summary) + utf8CharacterCount(name) >= kSummaryLimit) {
            leftOut = true;
            continue;
        }
        if (!first) summary += ", ";
        summary += name;
        first = false;
    }
    if (leftOut) summary += "..";
    return summary;
}

std::size_t openFilesDialog(PlatformServices& services, const char* title, const char* initialFolder,
                            const char* filter, const char* initialName, FileChoice& choice) {
    std::string buffer = std::strcmp(initialName, "!") != 0 ? initialName : "";
    // The default extension is the filter's first pattern without its "*.".
    const std::string patterns = filter;
    const std::string defaultExtension = patterns.size() > 2 ? patterns.substr(2, patterns.find(';') - 2) : "";
    std::size_t fileOffset = 0;
    if (!services.openFilesDialog(title, initialFolder, filter, defaultExtension.c_str(), kOpenFilesDialogFlags,
                                  kFileDialogBufferSize, buffer, fileOffset))
        return 0;
    buffer.push_back('\0');
    choice = parseFileDialogBuffer(buffer.data(), buffer.size(), fileOffset);
    return choice.names.size();
}

std::string leftOutList(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < kNamesListed; ++i) text += "\n" + names[i];
    if (names.size() > kNamesListed) text += "\nand " + std::to_string(names.size() - kNamesListed) + " more";
    return text;
}

bool takeBankChoice(ConversionJob& job, ChosenArchives& archives, PlatformServices& services, BankChoice choice) {
    const std::size_t leftOut = choice.paths.size() > kMaxSourceFiles ? choice.paths.size() - kMaxSourceFiles : 0;
    if (leftOut > 0) {
        choice.paths.resize(kMaxSourceFiles);
        choice.names.resize(kMaxSourceFiles);
        choice.listWasCut = true;
    }
    const std::string* tooLong = fitsJobText(choice.folder) ? nullptr : &choice.folder;
    for (const std::string& path : choice.paths)
        if (!tooLong && !fitsJobText(path)) tooLong = &path;
    if (tooLong) {
        services.showMessage(pathTooLongMessage(*tooLong).c_str(), kWarningBox);
        return false;
    }

    for (std::size_t i = 0; i < kMaxSourceFiles; ++i) {
        const bool used = i < choice.paths.size();
        copyBounded(job.sourceNames[i], used ? choice.names[i].c_str() : "");
        copyBounded(job.sourcePaths[i], used ? choice.paths[i].c_str() : "");
    }
    job.sourceCount = static_cast<std::int32_t>(choice.paths.size());
    archives = std::move(choice.archives);
    copyBounded(job.dialogResult, choice.folder.c_str());
    copyBounded(job.bankFolder, choice.folder.c_str());
    copyBounded(job.filesText, summariseChoice(choice.names, choice.listWasCut).c_str());
    if (leftOut > 0) services.showMessage(leftOverMessage(leftOut).c_str(), kWarningBox);
    return true;
}

void selectSourceFiles(ConversionJob& job, ChosenArchives& archives, PlatformServices& services) {
    FileChoice dialog;
    if (openFilesDialog(services, "Select Files", job.bankFolder.data(), kSourceFilter, "!", dialog) == 0) return;
    BankChoice choice;
    choice.folder = dialog.folder;
    std::vector<std::string> leftOut;
    bool anyArchive = false, unreadable = false;
    for (const std::string& name : dialog.names) {
        const std::string path = dialog.single ? name : dialog.folder + "\\" + name;
        if (isArchiveChoice(path)) {
            anyArchive = true;
            addArchiveBanks(path, choice.paths, choice.archives, leftOut, unreadable);
        } else {
            choice.paths.push_back(path);
        }
    }
    if (!anyArchive) {
        choice.names = dialog.names;
    } else if (choice.paths.size() == 1) {
        choice.names = choice.paths;
    } else {
        for (const std::string& path : choice.paths)
            choice.names.push_back(utf8FromPath(pathFromUtf8(path).filename()));
    }
    const std::string leftOutText = leftOutList(leftOut);
    if (choice.paths.empty()) {
        services.showMessage(((unreadable ? "Nothing was chosen: a chosen zip archive could not be read."
                                          : "Nothing was chosen: no banks in the chosen archives.") +
                              leftOutText)
                                 .c_str(),
                             kWarningBox);
        return;
    }
    if (takeBankChoice(job, archives, services, std::move(choice)) && !leftOut.empty())
        services.showMessage(("Left out:" + leftOutText).c_str(), kWarningBox);
}

}  // namespace qvx

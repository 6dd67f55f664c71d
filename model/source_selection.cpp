#include "model/source_selection.h"

#include <algorithm>
#include <cstring>

#include "model/archive_choice.h"
#include "support/bounded_copy.h"
#include "support/path_parts.h"
#include "support/utf8_text.h"

namespace qvx {
namespace {

// The part of the whole choice that begins at start, into the job's fields;
// its summary ends in ".." when the choice holds more.
void fillJob(ConversionJob& job, const std::vector<std::string>& paths, const std::vector<std::string>& names,
             std::size_t start, bool listWasCut) {
    const std::size_t count = std::min(paths.size() - start, kMaxSourceFiles);
    for (std::size_t i = 0; i < kMaxSourceFiles; ++i) {
        const bool used = i < count;
        copyBounded(job.sourceNames[i], used ? names[start + i].c_str() : "");
        copyBounded(job.sourcePaths[i], used ? paths[start + i].c_str() : "");
    }
    job.sourceCount = static_cast<std::int32_t>(count);
    const auto first = names.begin() + static_cast<std::ptrdiff_t>(start);
    const std::vector<std::string> shown(first, first + static_cast<std::ptrdiff_t>(count));
    copyBounded(job.filesText, summariseChoice(shown, listWasCut || count < paths.size()).c_str());
}

// For a choice of more banks than the job holds, before anything is converted.
std::string partsMessage(const ChoiceInParts& parts) {
    const std::size_t rest = parts.paths.size() - kMaxSourceFiles;
    const std::string& next = parts.names[kMaxSourceFiles];
    return "You chose " + std::to_string(parts.paths.size()) + " banks; the converter takes " +
           std::to_string(kMaxSourceFiles) + " at a time.\n\nThe first " + std::to_string(kMaxSourceFiles) +
           " are chosen now. After you convert them, " +
           (rest == 1 ? "the last one (\"" + next + "\") is chosen for you: press CONVERT again to convert it too."
                      : "the other " + std::to_string(rest) + " (from \"" + next +
                            "\" on) are chosen for you: press CONVERT again to convert them too.");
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

bool takeBankChoice(ConversionJob& job, ChosenArchives& archives, PlatformServices& services, BankChoice choice) {
    // Every path, also those of later parts, must fit the job.
    const std::string* tooLong = fitsJobText(choice.folder) ? nullptr : &choice.folder;
    for (const std::string& path : choice.paths)
        if (!tooLong && !fitsJobText(path)) tooLong = &path;
    if (tooLong) {
        services.showMessage(pathTooLongMessage(*tooLong).c_str(), kWarningBox);
        return false;
    }

    fillJob(job, choice.paths, choice.names, 0, choice.listWasCut);
    archives = std::move(choice.archives);
    copyBounded(job.dialogResult, choice.folder.c_str());
    copyBounded(job.bankFolder, choice.folder.c_str());
    job.wholeChoice = {};
    if (choice.paths.size() > kMaxSourceFiles) {
        job.wholeChoice.paths = std::move(choice.paths);
        job.wholeChoice.names = std::move(choice.names);
        services.showMessage(partsMessage(job.wholeChoice).c_str(), kWarningBox);
    }
    return true;
}

std::vector<RunInput> convertedInEarlierParts(const ConversionJob& job, const ChosenArchives& archives) {
    const auto& paths = job.wholeChoice.paths;
    return inputsOfJob({paths.begin(), paths.begin() + static_cast<std::ptrdiff_t>(job.wholeChoice.partStart)},
                       archives);
}

std::string takeNextPart(ConversionJob& job) {
    ChoiceInParts& parts = job.wholeChoice;
    const std::size_t total = parts.paths.size();
    if (total == 0) return "";
    const std::size_t next = parts.partStart + kMaxSourceFiles;
    if (next >= total) return "\n\nThat was the last part of the " + std::to_string(total) + " banks you chose.";
    parts.partStart = next;
    fillJob(job, parts.paths, parts.names, next, true);
    const std::string of = " of the " + std::to_string(total) + " you chose";
    if (job.sourceCount == 1)
        return "\n\nBank " + std::to_string(next + 1) + of + " (\"" + parts.names[next] +
               "\") is chosen now: press CONVERT to convert it.";
    return "\n\nBanks " + std::to_string(next + 1) + " to " + std::to_string(next + job.sourceCount) + of +
           " (from \"" + parts.names[next] + "\" on) are chosen now: press CONVERT to convert them.";
}

void selectSourceFiles(ConversionJob& job, ChosenArchives& archives, PlatformServices& services) {
    FileChoice dialog;
    if (openFilesDialog(services, "Select Files", job.bankFolder.data(), kSourceFilter, "!", dialog) == 0) return;
    BankChoice choice;
    choice.folder = dialog.folder;
    LeftOut leftOut;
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
    const std::string leftOutWords = leftOutText(leftOut);
    if (choice.paths.empty()) {
        services.showMessage(((unreadable ? "Nothing was chosen: a chosen zip archive could not be read."
                                          : "Nothing was chosen: no banks in the chosen archives.") +
                              leftOutWords)
                                 .c_str(),
                             kWarningBox);
        return;
    }
    if (takeBankChoice(job, archives, services, std::move(choice)) && !leftOut.empty())
        services.showMessage(("Left out:" + leftOutWords).c_str(), kWarningBox);
}

}  // namespace qvx

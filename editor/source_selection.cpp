#include "editor/source_selection.h"

#include <cstring>

#include "support/bounded_copy.h"
#include "support/name_helpers.h"

namespace qvx {

FileChoice parseFileDialogBuffer(const char* buffer, std::size_t size, std::size_t fileOffset) {
    FileChoice choice;
    const std::size_t firstLength = strnlen(buffer, size);
    if (fileOffset < firstLength) {
        choice.single = true;
        choice.names.emplace_back(buffer, firstLength);
        char folder[kNameBufferSize];
        directoryPart(choice.names[0].substr(0, kNameBufferSize - 1).c_str(), folder);
        choice.folder = folder;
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
        if (summary.size() + name.size() >= kSummaryLimit) {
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
    std::vector<char> buffer(kFileDialogBufferSize, '\0');
    if (std::strcmp(initialName, "!") != 0) std::strncpy(buffer.data(), initialName, buffer.size() - 1);
    // The default extension is the filter without its "*.".
    const char* defaultExtension = std::strlen(filter) > 2 ? filter + 2 : "";
    std::size_t fileOffset = 0;
    if (!services.openFilesDialog(title, initialFolder, filter, defaultExtension, kOpenFilesDialogFlags, buffer.data(),
                                  buffer.size(), fileOffset))
        return 0;
    buffer.back() = '\0';
    choice = parseFileDialogBuffer(buffer.data(), buffer.size(), fileOffset);
    return choice.names.size();
}

std::string pathTooLongMessage(const std::string& path) {
    return "This path is too long for the converter (at most 255 characters):\n\n" + path;
}

void selectSourceFiles(ConversionJob& job, PlatformServices& services) {
    FileChoice choice;
    if (openFilesDialog(services, "Select Files", job.bankFolder.data(), "*.fxb", "!", choice) == 0) return;

    const bool listWasCut = choice.names.size() > kMaxSourceFiles;
    if (listWasCut) choice.names.resize(kMaxSourceFiles);
    std::vector<std::string> paths;
    for (const std::string& name : choice.names) paths.push_back(choice.single ? name : choice.folder + "\\" + name);

    constexpr std::size_t kLongest = kJobTextSize - 1;
    const std::string* tooLong = choice.folder.size() > kLongest ? &choice.folder : nullptr;
    for (const std::string& path : paths)
        if (!tooLong && path.size() > kLongest) tooLong = &path;
    if (tooLong) {
        services.showMessage(pathTooLongMessage(*tooLong).c_str(), 0x30);  // OK button, warning icon
        return;
    }

    for (std::size_t i = 0; i < kMaxSourceFiles; ++i) {
        const bool used = i < choice.names.size();
        copyBounded(job.sourceNames[i], used ? choice.names[i].c_str() : "");
        copyBounded(job.sourcePaths[i], used ? paths[i].c_str() : "");
    }
    job.sourceCount = static_cast<std::int32_t>(choice.names.size());
    copyBounded(job.dialogResult, choice.folder.c_str());
    copyBounded(job.bankFolder, choice.folder.c_str());
    copyBounded(job.filesText, summariseChoice(choice.names, listWasCut).c_str());
}

}  // namespace qvx

#pragma once

// Plays the operating system for the plug-in's tests: records every message
// box and answers registry reads from a table.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/platform_services.h"

namespace qvx::testing {

class FakePlatformServices : public PlatformServices {
public:
    int showMessage(const char* text, unsigned flags) override {
        messages.push_back(text);
        messageFlags.push_back(flags);
        return 2;
    }
    void readSynthSetting(const char* name, char* buffer, std::size_t size) override {
        read(synthSettings, name, buffer, size);
    }
    void readConverterSetting(const char* name, char* buffer, std::size_t size) override {
        read(converterSettings, name, buffer, size);
    }

    // The dialog's answer: nullopt cancels, otherwise the buffer contents
    // (NULs included) and the offset of the first name.
    bool openFilesDialog(const char* title, const char* initialFolder, const char* filter, const char* defaultExtension,
                         unsigned flags, char* buffer, std::size_t bufferSize, std::size_t& fileOffset) override {
        fileDialogs.push_back({title, initialFolder, filter, defaultExtension, flags});
        if (!fileAnswer) return false;
        if (fileAnswer->first.size() > bufferSize) return false;
        fileAnswer->first.copy(buffer, fileAnswer->first.size());
        fileOffset = fileAnswer->second;
        return true;
    }
    bool browseForFolder(const char* initialFolder, std::string& result) override {
        folderDialogStarts.push_back(initialFolder);
        result = folderAnswer.value_or("");
        return folderAnswer.has_value();
    }
    void openDocument(const char* path) override { openedDocuments.push_back(path); }

    struct FileDialogCall {
        std::string title, initialFolder, filter, defaultExtension;
        unsigned flags;
    };
    std::optional<std::pair<std::string, std::size_t>> fileAnswer;
    std::optional<std::string> folderAnswer;
    std::vector<FileDialogCall> fileDialogs;
    std::vector<std::string> folderDialogStarts;
    std::vector<std::string> openedDocuments;

    std::vector<std::string> messages;
    std::vector<unsigned> messageFlags;
    std::map<std::string, std::string> synthSettings;
    std::map<std::string, std::string> converterSettings;

private:
    static void read(const std::map<std::string, std::string>& settings, const char* name, char* buffer,
                     std::size_t size) {
        buffer[0] = '\0';
        const auto found = settings.find(name);
        if (found != settings.end() && found->second.size() + 1 <= size)
            found->second.copy(buffer, found->second.size()), buffer[found->second.size()] = '\0';
    }
};

}  // namespace qvx::testing

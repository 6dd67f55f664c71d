#pragma once

// Plays the operating system for the plug-in's tests: records every message
// box, dialog and document opened, and answers registry reads from a table.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/platform_services.h"
#include "support/utf8_text.h"

namespace qvx::test_support {

class FakePlatformServices : public PlatformServices {
public:
    int showMessage(const char* text, unsigned flags) override {
        messages.push_back(text);
        messageFlags.push_back(flags);
        messageOwners.push_back(messageOwner);
        return 2;
    }
    void setMessageOwner(void* window) override { messageOwner = window; }
    std::string readSynthSetting(const char* name, std::size_t maxCharacters) override {
        return read(synthSettings, name, maxCharacters);
    }
    std::string readConverterSetting(const char* name, std::size_t maxCharacters) override {
        return read(converterSettings, name, maxCharacters);
    }

    // The dialog's answer: nullopt cancels, otherwise the buffer contents
    // (NULs included) and the offset of the first name. A choice of more
    // characters than the dialog's buffer holds fails, as the system's does.
    bool openFilesDialog(const char* title, const char* initialFolder, const char* filter, const char* defaultExtension,
                         unsigned flags, std::size_t capacity, std::string& choice, std::size_t& fileOffset) override {
        fileDialogs.push_back({title, initialFolder, filter, defaultExtension, flags, capacity, choice});
        if (!fileAnswer) return false;
        if (utf8CharacterCount(fileAnswer->first) > capacity) return false;
        choice = fileAnswer->first;
        fileOffset = fileAnswer->second;
        return true;
    }
    bool browseForFolder(const char* initialFolder, std::string& result) override {
        folderDialogStarts.push_back(initialFolder);
        result = folderAnswer.value_or("");
        return folderAnswer.has_value();
    }
    void openDocument(const char* path) override { openedDocuments.push_back(path); }
    std::string moduleFolder() override { return moduleFolderAnswer; }

    struct FileDialogCall {
        std::string title, initialFolder, filter, defaultExtension;
        unsigned flags;
        std::size_t capacity;
        std::string initialName;
    };
    std::optional<std::pair<std::string, std::size_t>> fileAnswer;
    std::optional<std::string> folderAnswer;
    std::vector<FileDialogCall> fileDialogs;
    std::vector<std::string> folderDialogStarts;
    std::vector<std::string> openedDocuments;

    std::vector<std::string> messages;
    std::vector<unsigned> messageFlags;
    std::vector<void*> messageOwners;  // the owner of each box
    void* messageOwner = nullptr;
    std::map<std::string, std::string> synthSettings;
    std::map<std::string, std::string> converterSettings;
    std::string moduleFolderAnswer;

private:
    static std::string read(const std::map<std::string, std::string>& settings, const char* name,
                            std::size_t maxCharacters) {
        const auto found = settings.find(name);
        if (found == settings.end() || utf8CharacterCount(found->second) > maxCharacters) return {};
        return found->second;
    }
};

}  // namespace qvx::test_support

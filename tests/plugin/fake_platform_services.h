#pragma once

// Plays the operating system for the plug-in's tests: records every message
// box and answers registry reads from a table.

#include <map>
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

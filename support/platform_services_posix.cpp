#include "support/platform_services.h"

#include <string>

namespace qvx {
namespace {

// Outside Windows there is no system to ask: no settings, every dialog
// cancelled.
class AbsentPlatformServices final : public PlatformServices {
public:
    int showMessage(const char*, unsigned) override { return 2; }
    void readSynthSetting(const char*, char* buffer, std::size_t size) override {
        if (size > 0) buffer[0] = '\0';
    }
    void readConverterSetting(const char*, char* buffer, std::size_t size) override {
        if (size > 0) buffer[0] = '\0';
    }
    bool openFilesDialog(const char*, const char*, const char*, const char*, unsigned, char*, std::size_t,
                         std::size_t&) override {
        return false;
    }
    bool browseForFolder(const char*, std::string& result) override {
        result.clear();
        return false;
    }
    void openDocument(const char*) override {}
};

}  // namespace

PlatformServices* systemPlatformServices() {
    static AbsentPlatformServices services;
    return &services;
}

}  // namespace qvx

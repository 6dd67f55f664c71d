#include "support/platform_services.h"

#include <string>

namespace qvx {
namespace {

// Outside Windows there is no system to ask: no settings, every dialog
// cancelled.
class AbsentPlatformServices final : public PlatformServices {
public:
    int showMessage(const char*, unsigned) override { return 2; }
    void setMessageOwner(void*) override {}
    std::string readSynthSetting(const char*, std::size_t) override { return {}; }
    std::string readConverterSetting(const char*, std::size_t) override { return {}; }
    bool openFilesDialog(const char*, const char*, const char*, const char*, unsigned, std::size_t, std::string&,
                         std::size_t&) override {
        return false;
    }
    bool browseForFolder(const char*, std::string& result) override {
        result.clear();
        return false;
    }
    void openDocument(const char*) override {}
    std::string moduleFolder() override { return {}; }
};

}  // namespace

std::unique_ptr<PlatformServices> makeSystemPlatformServices() { return std::make_unique<AbsentPlatformServices>(); }

}  // namespace qvx

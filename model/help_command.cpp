#include "model/help_command.h"

#include <fstream>

#include "support/utf8_text.h"

namespace qvx {
namespace {

// As the setting was always read: what fits 255 bytes with its NUL, now in characters.
constexpr std::size_t kLongestHelpPath = 254;
constexpr unsigned kInformationBox = 0x40;  // OK button, information icon

bool canBeRead(const std::string& path) {
    if (path.empty()) return false;
    const std::ifstream document(pathFromUtf8(path), std::ios::binary);
    return document.is_open();
}

}  // namespace

std::string helpMessage() {
    return "QVX Repatch Converter " QVX_VERSION
           "\n\n"
           "1. SET ORIGINAL FILES: choose one or more banks (*.fxb), or drop banks or a folder of banks "
           "onto the editor.\n"
           "2. SET EXPORT FOLDER: choose the folder for the patches (c:\\ until you choose one), or drop a "
           "folder onto its row.\n"
           "3. CONVERT: every program of every bank becomes a .repatch file in the export folder.\n"
           "4. The message at the end tells how many patches were written, and which banks or files failed.";
}

void openHelpDocument(PlatformServices& services) {
    const std::string setting = services.readConverterSetting("Help", kLongestHelpPath);
    if (canBeRead(setting)) {
        services.openDocument(setting.c_str());
        return;
    }
    const std::string folder = services.moduleFolder();
    if (!folder.empty()) {
        const std::string besideModule = utf8FromPath(pathFromUtf8(folder) / pathFromUtf8(kHelpPageName));
        if (canBeRead(besideModule)) {
            services.openDocument(besideModule.c_str());
            return;
        }
    }
    services.showMessage(helpMessage().c_str(), kInformationBox);
}

}  // namespace qvx

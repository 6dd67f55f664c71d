#include "editor/help_command.h"

#include <cstdio>

namespace qvx {

void openHelpDocument(PlatformServices& services) {
    char path[256] = {};
    services.readConverterSetting("Help", path, 255);
    if (path[0] == '\0') return;
    std::FILE* document = std::fopen(path, "rb");
    if (document == nullptr) return;
    std::fclose(document);
    services.openDocument(path);
}

}  // namespace qvx

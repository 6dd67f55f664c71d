// Prints a registry setting as the plug-in reads it, in brackets:
// registry_probe synth|converter NAME
#include <cstdio>
#include <cstring>

#include "support/platform_services.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    qvx::PlatformServices* services = qvx::systemPlatformServices();
    char buffer[256];
    std::memset(buffer, 'x', sizeof buffer);
    if (std::strcmp(argv[1], "synth") == 0)
        services->readSynthSetting(argv[2], buffer, 255);
    else
        services->readConverterSetting(argv[2], buffer, 255);
    std::printf("[%s]\n", buffer);
    return 0;
}

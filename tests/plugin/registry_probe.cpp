// Prints a registry setting as the plug-in reads it, in brackets:
// registry_probe synth|converter NAME
#include <cstdio>
#include <cstring>
#include <string>

#include "support/platform_services.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const auto services = qvx::makeSystemPlatformServices();
    // At most 254 characters, as the plug-in reads both.
    const std::string value = std::strcmp(argv[1], "synth") == 0 ? services->readSynthSetting(argv[2], 254)
                                                                 : services->readConverterSetting(argv[2], 254);
    std::printf("[%s]\n", value.c_str());
    return 0;
}

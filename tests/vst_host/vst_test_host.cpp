// The test host's main: vst_test_host [gtest options] PLUGIN
// Loads PLUGIN once for all checks linked into this program.

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "plugin_under_test.h"

namespace qvx::vst::vsthost {
namespace {
std::string pluginPath;
}

const std::string& pluginUnderTestPath() { return pluginPath; }

PluginModule& pluginUnderTest() {
    static PluginModule module(pluginPath);
    return module;
}

}  // namespace qvx::vst::vsthost

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s [gtest options] PLUGIN\n", argv[0]);
        return 2;
    }
    qvx::vst::vsthost::pluginPath = argv[1];
    return RUN_ALL_TESTS();
}

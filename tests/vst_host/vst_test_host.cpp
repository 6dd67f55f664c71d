// The test host's main: vst_test_host [gtest options] PLUGIN
// Loads PLUGIN once for all checks linked into this program; only
// --gtest_list_tests goes without one.

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/vst_host/plugin_under_test.h"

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
    // The list of checks needs no module: CTest asks for it at build time.
    if (argc == 1 && GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s [gtest options] PLUGIN\n", argv[0]);
        return 2;
    }
    qvx::vst::vsthost::pluginPath = argv[1];
    return RUN_ALL_TESTS();
}

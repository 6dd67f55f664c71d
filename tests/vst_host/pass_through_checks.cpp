// Checks of a stereo plug-in that passes its input through, for the host
// tests of every such module (the sample plug-in and the converter).

#include <vector>

#include "tests/vst_host/plugin_under_test.h"

namespace qvx::vst::vsthost {
namespace {

using PassThroughPlugin = PluginTest;

TEST_F(PassThroughPlugin, PassesAudioThroughAlsoInPlace) {
    std::vector<std::vector<float>> inputs = {{0.1f, -0.2f, 0.3f, 0.0f}, {1.0f, 0.0f, -1.0f, 0.5f}};
    std::vector<std::vector<float>> outputs(2, std::vector<float>(4, 9.0f));
    plugin().processReplacing(inputs, outputs);
    EXPECT_EQ(outputs, inputs);

    // Hosts may hand the same memory as input and output.
    std::vector<std::vector<float>> shared = inputs;
    plugin().processReplacing(shared, shared);
    EXPECT_EQ(shared, inputs);
}

}  // namespace
}  // namespace qvx::vst::vsthost

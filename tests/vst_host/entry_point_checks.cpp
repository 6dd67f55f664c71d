// Checks that hold for every plug-in module built on our VST layer: the
// exports, the entry point's handshake and the effect's robustness against
// anything a host may send.

#include <algorithm>
#include <climits>
#include <vector>

#include "tests/vst_host/plugin_under_test.h"

namespace qvx::vst::vsthost {
namespace {

TEST(EntryPoint, IsExportedAsVstPluginMainAndOnWindowsAlsoAsMain) {
    PluginModule& module = pluginUnderTest();
    ASSERT_TRUE(module.isLoaded()) << pluginUnderTestPath() << ": " << module.error();
    ASSERT_NE(module.entryPoint(), nullptr);
#if defined(_WIN32)
    EXPECT_EQ(module.symbol("main"), module.symbol("VSTPluginMain"));
#endif
}

TEST(EntryPoint, ReturnsNoEffectWhenTheHostAnswersVersionZero) {
    HostRecorder& host = HostRecorder::instance();
    host.reset();
    host.versionAnswer = 0;
    PluginInstance instance(pluginUnderTest().entryPoint());
    EXPECT_EQ(instance.effect(), nullptr);
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(host.calls.front().opcode, audioMasterVersion);
}

TEST_F(PluginTest, EffectIsCompleteAndAsksForTheHostVersionFirst) {
    AEffect* effect = plugin().effect();
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_NE(effect->object, nullptr);
    EXPECT_NE(effect->dispatcher, nullptr);
    EXPECT_NE(effect->process, nullptr);
    EXPECT_NE(effect->processReplacing, nullptr);
    EXPECT_NE(effect->setParameter, nullptr);
    EXPECT_NE(effect->getParameter, nullptr);
    EXPECT_EQ(effect->ioRatio, 1.0f);
    EXPECT_EQ(plugin().dispatch(effGetVstVersion), kVstVersion);
    ASSERT_FALSE(host().calls.empty());
    EXPECT_EQ(host().calls.front().opcode, audioMasterVersion);
}

TEST_F(PluginTest, InstancesAreIndependentAndCloseOneByOne) {
    PluginInstance second(pluginUnderTest().entryPoint());
    ASSERT_NE(second.effect(), nullptr);
    EXPECT_NE(second.effect(), plugin().effect());
    plugin().close();
    EXPECT_EQ(second.dispatch(effGetVstVersion), kVstVersion);
    EXPECT_EQ(second.effect()->magic, kEffectMagic);
}

// Every opcode up to well past the last one, with the extreme indexes and
// values a broken host might send and no buffer. Opening the editor is left
// out: it would make a window.
TEST_F(PluginTest, SurvivesEveryOpcodeWithExtremeArgumentsAndNoBuffer) {
    const std::vector<std::int32_t> indexes = {0, 1, -1, 1000, INT_MAX, INT_MIN};
    const std::vector<std::intptr_t> values = {0, 1, -1, 1000, INTPTR_MAX, INTPTR_MIN};
    plugin().dispatch(effOpen);
    for (std::int32_t opcode = -2; opcode < 128; ++opcode) {
        if (opcode == effClose || opcode == effEditOpen) continue;
        for (std::int32_t index : indexes)
            for (std::intptr_t value : values) plugin().dispatch(opcode, index, value, nullptr, -1.0e30f);
    }
    EXPECT_EQ(plugin().effect()->magic, kEffectMagic);
    EXPECT_EQ(plugin().dispatch(effGetVstVersion), kVstVersion);
}

TEST_F(PluginTest, ParameterCallsWithOutOfRangeIndexesChangeNothing) {
    AEffect* effect = plugin().effect();
    std::vector<float> before;
    for (std::int32_t i = 0; i < effect->numParams; ++i) before.push_back(effect->getParameter(effect, i));
    for (std::int32_t index : {-1, effect->numParams, INT_MAX, INT_MIN}) {
        effect->setParameter(effect, index, 0.75f);
        EXPECT_EQ(effect->getParameter(effect, index), 0.0f) << index;
    }
    for (std::int32_t i = 0; i < effect->numParams; ++i) EXPECT_EQ(effect->getParameter(effect, i), before[i]);
}

TEST_F(PluginTest, ProcessingWithoutFramesOrBuffersLeavesTheOutputAlone) {
    AEffect* effect = plugin().effect();
    std::vector<std::vector<float>> channels(static_cast<std::size_t>(std::max(effect->numOutputs, 1)),
                                             std::vector<float>(4, 0.5f));
    std::vector<float*> outputs;
    for (auto& channel : channels) outputs.push_back(channel.data());
    std::vector<float*> nullChannels(8, nullptr);

    effect->processReplacing(effect, nullptr, nullptr, 4);
    effect->processReplacing(effect, nullChannels.data(), nullChannels.data(), 4);
    effect->processReplacing(effect, outputs.data(), outputs.data(), 0);
    effect->processReplacing(effect, outputs.data(), outputs.data(), -4);
    effect->process(effect, nullptr, nullptr, 4);
    for (const auto& channel : channels) EXPECT_EQ(channel, std::vector<float>(4, 0.5f));
}

}  // namespace
}  // namespace qvx::vst::vsthost

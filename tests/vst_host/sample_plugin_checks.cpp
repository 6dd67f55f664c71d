// Checks of the sample plug-in as a host sees it: what it declares, the
// texts it answers within the host's limits, its events and its editor (its
// audio: pass_through_checks.cpp).

#include <cstring>
#include <string>
#include <vector>

#include "tests/vst_host/plugin_under_test.h"
#include "tests/vst_host/sample_plugin_info.h"

namespace qvx::vst::vsthost {
namespace {

using SamplePlugin = PluginTest;

TEST_F(SamplePlugin, DeclaresAStereoInstrumentWithAnEditor) {
    AEffect* effect = plugin().effect();
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->numParams, static_cast<std::int32_t>(sample_plugin::kParamNames.size()));
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsIsSynth);
    EXPECT_EQ(effect->uniqueID, sample_plugin::kUniqueId);
    EXPECT_EQ(effect->version, 1);
    EXPECT_EQ(effect->processDoubleReplacing, nullptr);
    EXPECT_EQ(plugin().dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(plugin().dispatch(effGetVendorVersion), sample_plugin::kVendorVersion);
    char canDoText[] = "receiveVstMidiEvent";
    EXPECT_EQ(plugin().dispatch(effCanDo, 0, 0, canDoText), 1);
}

struct TextCase {
    std::int32_t opcode;
    std::int32_t index;
    std::string expected;
};

TEST_F(SamplePlugin, TextsArriveCutToTheHostLimits) {
    const std::string effectName = std::string(sample_plugin::kEffectName).substr(0, kVstMaxEffectNameLen);
    const std::vector<TextCase> cases = {
        {effGetParamName, 0, "Gain"},
        {effGetParamName, 3, "Brightne"},  // "Brightness" cut to 8
        {effGetParamName, 1000, ""},
        {effGetParamDisplay, 1, "0.00"},
        {effGetProgramName, 0, sample_plugin::kInitialProgramName},
        {effGetEffectName, 0, effectName},
        {effGetProductString, 0, sample_plugin::kProductName},
        {effGetVendorString, 0, sample_plugin::kVendorName},
    };
    for (const TextCase& c : cases) {
        TextReply reply = plugin().askText(c.opcode, c.index);
        EXPECT_EQ(reply.text, c.expected) << "opcode " << c.opcode << " index " << c.index;
        EXPECT_LE(reply.bytesTouched, c.expected.size() + 1) << "opcode " << c.opcode;
    }
}

TEST_F(SamplePlugin, ProgramNameIsStoredWithinItsLimit) {
    char longName[] = "A program name of thirty-two ch";
    plugin().dispatch(effSetProgramName, 0, 0, longName);
    EXPECT_EQ(plugin().askText(effGetProgramName).text, std::string(longName).substr(0, kVstMaxProgNameLen));
    EXPECT_EQ(plugin().askText(effGetProgramNameIndexed, 0).result, 1);
    TextReply other = plugin().askText(effGetProgramNameIndexed, 1);
    EXPECT_EQ(other.result, 0);
    EXPECT_EQ(other.bytesTouched, 0u);
}

TEST_F(SamplePlugin, OutputPinsAreLabelledActiveStereoPairs) {
    VstPinProperties pin{};
    ASSERT_EQ(plugin().dispatch(effGetOutputProperties, 1, 0, &pin), 1);
    EXPECT_STREQ(pin.label, (std::string(sample_plugin::kPinStem) + " 2").c_str());
    EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);

    VstPinProperties untouched;
    std::memset(&untouched, 0x5a, sizeof untouched);
    VstPinProperties third = untouched;
    EXPECT_EQ(plugin().dispatch(effGetOutputProperties, 2, 0, &third), 0);
    EXPECT_EQ(std::memcmp(&third, &untouched, sizeof third), 0);
}

TEST_F(SamplePlugin, ParametersAreClampedAndReadBack) {
    AEffect* effect = plugin().effect();
    effect->setParameter(effect, 1, 1.5f);
    effect->setParameter(effect, 2, 0.25f);
    EXPECT_EQ(effect->getParameter(effect, 1), 1.0f);
    EXPECT_EQ(effect->getParameter(effect, 2), 0.25f);
    EXPECT_EQ(plugin().askText(effGetParamDisplay, 2).text, "0.25");
}

TEST_F(SamplePlugin, ResumeAsksForMidiAndSuspendDoesNot) {
    plugin().dispatch(effMainsChanged, 0, 0);
    EXPECT_EQ(host().count(audioMasterWantMidi), 0u);
    plugin().dispatch(effMainsChanged, 0, 1);
    ASSERT_EQ(host().count(audioMasterWantMidi), 1u);
    EXPECT_EQ(host().last(audioMasterWantMidi)->value, 1);
    EXPECT_EQ(host().last(audioMasterWantMidi)->effect, plugin().effect());
}

TEST_F(SamplePlugin, AcceptsEventListsWithGapsAndOtherTypes) {
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = sizeof note;
    VstEvent sysEx{};
    sysEx.type = kVstSysExType;
    struct {
        std::int32_t numEvents;
        std::intptr_t reserved;
        VstEvent* events[3];
    } list = {3, 0, {reinterpret_cast<VstEvent*>(&note), nullptr, &sysEx}};
    EXPECT_EQ(plugin().dispatch(effProcessEvents, 0, 0, &list), 1);
}

TEST_F(SamplePlugin, EditorReportsItsRectangleAndOpensAndCloses) {
    ERect* rect = nullptr;
    ASSERT_EQ(plugin().dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, sample_plugin::kEditorWidth);
    EXPECT_EQ(rect->bottom - rect->top, sample_plugin::kEditorHeight);

    int parentWindowStandIn = 0;
    EXPECT_EQ(plugin().dispatch(effEditOpen, 0, 0, &parentWindowStandIn), 1);
    plugin().dispatch(effEditIdle);
    plugin().dispatch(effEditClose);
    ASSERT_EQ(plugin().dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_NE(rect, nullptr);
}

}  // namespace
}  // namespace qvx::vst::vsthost

// The converter plug-in as a host sees it through the binary interface (its
// audio: tests/vst_host/pass_through_checks.cpp).

#include <cstring>
#include <string>
#include <vector>

#include "tests/vst_host/event_list.h"
#include "tests/vst_host/plugin_under_test.h"

namespace qvx::vst::vsthost {
namespace {

using ConverterPlugin = PluginTest;

TEST_F(ConverterPlugin, DeclaresAStereoInstrumentWithOneProgramAndAThousandParameters) {
    AEffect* effect = plugin().effect();
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->numParams, 1000);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsIsSynth);
    EXPECT_EQ(effect->uniqueID, 0x51565852);
    EXPECT_EQ(effect->version, 1);
    EXPECT_EQ(effect->processDoubleReplacing, nullptr);
    EXPECT_EQ(plugin().dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(plugin().dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(plugin().dispatch(effGetVendorVersion), 67074);
    EXPECT_EQ(plugin().askText(effGetEffectName).text, "QVX_RE_Converter");
    EXPECT_EQ(plugin().askText(effGetProductString).text, "QVX_RE_Converter");
    EXPECT_EQ(plugin().askText(effGetVendorString).text, "Tesmar");
    for (std::int32_t index : {0, 999, 1000, -1}) EXPECT_EQ(plugin().askText(effGetParamName, index).text, " ");
    EXPECT_EQ(plugin().askText(effGetParamLabel, 3).text, " ");
    EXPECT_EQ(plugin().askText(effGetParamDisplay, 3).text, " ");
}

TEST_F(ConverterPlugin, CanDoAnswers) {
    const std::pair<const char*, std::intptr_t> answers[] = {{"receiveVstEvents", 1},   {"receiveVstMidiEvent", 1},
                                                             {"receiveVstTimeInfo", 1}, {"sendVstEvents", 0},
                                                             {"sendVstMidiEvent", 0},   {"", 0}};
    for (const auto& [text, answer] : answers) {
        std::string copy = text;
        EXPECT_EQ(plugin().dispatch(effCanDo, 0, 0, copy.data()), answer) << text;
    }
}

TEST_F(ConverterPlugin, ParametersAreClampedAndIndexThousandDoesNotExist) {
    AEffect* effect = plugin().effect();
    effect->setParameter(effect, 5, 1.5f);
    EXPECT_EQ(effect->getParameter(effect, 5), 1.0f);
    effect->setParameter(effect, 5, -0.2f);
    EXPECT_EQ(effect->getParameter(effect, 5), 0.0f);
    effect->setParameter(effect, 999, 0.5f);
    EXPECT_EQ(effect->getParameter(effect, 999), 0.5f);
    effect->setParameter(effect, 1000, 0.5f);
    EXPECT_EQ(effect->getParameter(effect, 1000), 0.0f);
}

TEST_F(ConverterPlugin, OnlyProgramZeroAndNamesOfTwentyFourCharacters) {
    plugin().dispatch(effSetProgram, 0, 1);
    EXPECT_EQ(plugin().dispatch(effGetProgram), 0);
    char longName[] = "A program name of thirty chars";
    plugin().dispatch(effSetProgramName, 0, 0, longName);
    EXPECT_EQ(plugin().askText(effGetProgramName).text, "A program name of thirty");
    char empty[] = "";
    plugin().dispatch(effSetProgramName, 0, 0, empty);
    EXPECT_EQ(plugin().askText(effGetProgramName).text, "A program name of thirty");
    EXPECT_EQ(plugin().askText(effGetProgramNameIndexed, 0, 5).text, "A program name of thirty");
    const TextReply other = plugin().askText(effGetProgramNameIndexed, 1, 0);
    EXPECT_EQ(other.result, 0);
    EXPECT_EQ(other.bytesTouched, 0u);
}

TEST_F(ConverterPlugin, OutputPinsAreLabelledByNumber) {
    for (std::int32_t index : {0, 1}) {
        VstPinProperties pin{};
        ASSERT_EQ(plugin().dispatch(effGetOutputProperties, index, 0, &pin), 1);
        EXPECT_STREQ(pin.label, ("QVXConverter " + std::to_string(index + 1)).c_str());
        EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
    }
    VstPinProperties pin{};
    EXPECT_EQ(plugin().dispatch(effGetOutputProperties, 2, 0, &pin), 0);
}

TEST_F(ConverterPlugin, MidiEventsExpireFrameByFrameAndTheSlotsAreBounded) {
    std::vector<std::vector<float>> in = {{0.5f}, {-0.5f}}, out(2, std::vector<float>(1));
    auto timeRequestsOfOneFrame = [&] {
        const std::size_t before = host().count(audioMasterGetTime);
        plugin().processReplacing(in, out);
        return host().count(audioMasterGetTime) - before;
    };
    EventList events({midiEvent(3), midiEvent(0), midiEvent(0, kVstSysExType)});
    EXPECT_EQ(plugin().dispatch(effProcessEvents, 0, 0, events.get()), 1);
    // One request per block, and one more for each event that comes due in it.
    EXPECT_EQ(timeRequestsOfOneFrame(), 2u);  // the event of delta 0
    EXPECT_EQ(timeRequestsOfOneFrame(), 1u);
    EXPECT_EQ(timeRequestsOfOneFrame(), 2u);  // delta 3, in frame 2
    EXPECT_EQ(timeRequestsOfOneFrame(), 1u);
    EXPECT_EQ(host().last(audioMasterGetTime)->value, kVstPpqPosValid | kVstTempoValid);

    EventList full(std::vector<VstMidiEvent>(250, midiEvent(100000)));
    plugin().dispatch(effProcessEvents, 0, 0, full.get());
    EventList extra({midiEvent(0)});
    plugin().dispatch(effProcessEvents, 0, 0, extra.get());  // the 251st is dropped
    EXPECT_EQ(timeRequestsOfOneFrame(), 1u);
    EXPECT_EQ(out, in);
}

TEST_F(ConverterPlugin, ResumeAsksForMidiAndCloseDeletesTheEffect) {
    plugin().dispatch(effMainsChanged, 0, 1);
    EXPECT_EQ(host().count(audioMasterWantMidi), 1u);
    plugin().dispatch(effMainsChanged, 0, 0);
    plugin().close();
    EXPECT_EQ(plugin().effect(), nullptr);
}

TEST_F(ConverterPlugin, WheelCallsGoToTheEditorAndAreConsumed) {
    EXPECT_EQ(plugin().dispatch(effVendorSpecific, 0x73744341, 0x57686565, nullptr, 1.0f), 1);
    EXPECT_EQ(plugin().dispatch(effVendorSpecific, 0x73744341, 0, nullptr, 1.0f), 0);
    EXPECT_EQ(plugin().dispatch(effVendorSpecific, 0, 0x57686565, nullptr, 1.0f), 0);
}

TEST_F(ConverterPlugin, EditorReportsSixHundredByFourHundred) {
    ERect* rect = nullptr;
    ASSERT_EQ(plugin().dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 400);
    EXPECT_EQ(rect->right, 600);
}

}  // namespace
}  // namespace qvx::vst::vsthost

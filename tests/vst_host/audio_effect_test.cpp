// The effect and editor bases called the way a host calls them: through the
// function pointers of the AEffect, with a probe effect that records which
// operation each call reached.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/vst_host/vst_host.h"
#include "vst/audio_effect.h"
#include "vst/host_misuse.h"

namespace qvx::vst {
namespace {

using vsthost::HostRecorder;

struct ProbeLog {
    std::vector<std::string> calls;  // operation names in call order
    std::int32_t index = 0;
    std::intptr_t value = 0;
    float opt = 0.0f;
    std::string text;
    VstKeyCode key{};
    bool effectDestroyed = false;
    bool editorDestroyed = false;

    bool saw(const std::string& name) const { return std::find(calls.begin(), calls.end(), name) != calls.end(); }
};

// Longer than every limit of the interface.
const std::string kOverlongText(200, 'w');

class ProbeEditor : public AEffEditor {
public:
    ProbeEditor(AudioEffect* effect, ProbeLog& log) : AEffEditor(effect), log(log) {}
    ~ProbeEditor() override { log.editorDestroyed = true; }

    bool getRect(ERect** rect) override {
        *rect = &bounds;
        return true;
    }
    bool open(void* parentWindow) override {
        log.calls.push_back("open");
        return AEffEditor::open(parentWindow);
    }
    void close() override {
        log.calls.push_back("close");
        AEffEditor::close();
    }
    void idle() override { log.calls.push_back("idle"); }
    bool onKeyDown(VstKeyCode& key) override {
        log.key = key;
        return true;
    }
    void* parentWindow() const { return systemWindow; }

    ERect bounds{0, 0, 400, 600};

private:
    ProbeLog& log;
};

class ProbeEffect : public AudioEffectX {
public:
    static constexpr std::int32_t kParams = 10;

    ProbeEffect(HostCallback host, ProbeLog& log) : AudioEffectX(host, 1, kParams), log(log) {
        setNumInputs(2);
        setNumOutputs(2);
    }
    ~ProbeEffect() override { log.effectDestroyed = true; }

    void close() override { record("close"); }
    void suspend() override { record("suspend"); }
    void resume() override {
        record("resume");
        AudioEffectX::resume();
    }
    void setSampleRate(float rate) override {
        record("setSampleRate");
        log.opt = rate;
    }
    void setBlockSize(std::int32_t frames) override { record("setBlockSize", 0, frames); }
    void process(float**, float**, std::int32_t frames) override { record("process", 0, frames); }
    void processReplacing(float**, float**, std::int32_t frames) override { record("processReplacing", 0, frames); }
    void setParameter(std::int32_t index, float value) override {
        record("setParameter", index);
        log.opt = value;
    }
    float getParameter(std::int32_t index) override {
        record("getParameter", index);
        return 0.5f;
    }
    void setProgram(std::int32_t program) override {
        record("setProgram", program);
        AudioEffectX::setProgram(program);
    }
    void setProgramName(const char* name) override {
        record("setProgramName");
        log.text = name;
    }
    // Every text answer is overlong, to show what the host's buffer receives.
    void getProgramName(char* name) override { writeOverlong("getProgramName", name); }
    void getParameterLabel(std::int32_t, char* text) override { writeOverlong("getParameterLabel", text); }
    void getParameterDisplay(std::int32_t, char* text) override { writeOverlong("getParameterDisplay", text); }
    void getParameterName(std::int32_t index, char* text) override {
        log.index = index;
        writeOverlong("getParameterName", text);
    }
    bool getProgramNameIndexed(std::int32_t category, std::int32_t index, char* text) override {
        record("getProgramNameIndexed", index, category);
        if (index != 0) return false;
        std::strcpy(text, kOverlongText.c_str());
        return true;
    }
    bool getEffectName(char* text) override { return writeOverlong("getEffectName", text); }
    bool getVendorString(char* text) override { return writeOverlong("getVendorString", text); }
    bool getProductString(char* text) override { return writeOverlong("getProductString", text); }
    bool getOutputProperties(std::int32_t index, VstPinProperties* pin) override {
        record("getOutputProperties", index);
        if (index != 0) return false;
        std::memset(pin->label, 'p', sizeof pin->label);  // no NUL at all
        pin->flags = kVstPinIsActive;
        return true;
    }
    bool getInputProperties(std::int32_t index, VstPinProperties* pin) override {
        record("getInputProperties", index);
        pin->flags = kVstPinIsStereo;
        return true;
    }
    std::int32_t processEvents(VstEvents* events) override {
        record("processEvents", 0, events->numEvents);
        return 1;
    }
    bool string2parameter(std::int32_t index, const char* text) override {
        record("string2parameter", index);
        log.text = text;
        return true;
    }
    std::intptr_t vendorSpecific(std::int32_t index, std::intptr_t value, void*, float opt) override {
        record("vendorSpecific", index, value);
        log.opt = opt;
        return 7;
    }
    std::int32_t canDo(const char* text) override {
        record("canDo");
        log.text = text;
        return -1;
    }
    std::int32_t getChunk(void** data, bool isPreset) override {
        record("getChunk", isPreset ? 1 : 0);
        *data = chunk;
        return sizeof chunk;
    }
    std::int32_t setChunk(void*, std::int32_t byteSize, bool isPreset) override {
        record("setChunk", isPreset ? 1 : 0, byteSize);
        return 1;
    }

    char chunk[12] = "chunk bytes";

private:
    void record(const char* name, std::int32_t index = 0, std::intptr_t value = 0) {
        log.calls.push_back(name);
        log.index = index;
        log.value = value;
    }
    bool writeOverlong(const char* name, char* text) {
        log.calls.push_back(name);
        std::strcpy(text, kOverlongText.c_str());
        return true;
    }

    ProbeLog& log;
};

// A probe effect made the way an entry point makes one, reached only
// through its AEffect. The effect is closed at the end unless a test did.
class EffectBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        host().reset();
        effect = new ProbeEffect(&HostRecorder::callback, log);
        aeffect = effect->getAeffect();
    }
    void TearDown() override {
        if (!log.effectDestroyed) dispatch(effClose);
    }

    std::intptr_t dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* ptr = nullptr,
                           float opt = 0.0f) {
        return aeffect->dispatcher(aeffect, opcode, index, value, ptr, opt);
    }
    ProbeEditor* addEditor() { return new ProbeEditor(effect, log); }
    HostRecorder& host() { return HostRecorder::instance(); }

    ProbeLog log;
    ProbeEffect* effect = nullptr;
    AEffect* aeffect = nullptr;
};

TEST_F(EffectBaseTest, EffectStartsAsAnEmptyEffectOfItsOwnObject) {
    EXPECT_EQ(aeffect->magic, kEffectMagic);
    EXPECT_EQ(aeffect->object, effect);
    EXPECT_EQ(aeffect->numPrograms, 1);
    EXPECT_EQ(aeffect->numParams, ProbeEffect::kParams);
    EXPECT_EQ(aeffect->flags, 0);
    EXPECT_EQ(aeffect->ioRatio, 1.0f);
    EXPECT_EQ(aeffect->version, 1);
    EXPECT_EQ(aeffect->processDoubleReplacing, nullptr);
    EXPECT_EQ(effect->getSampleRate(), 44100.0f);
    EXPECT_EQ(effect->getProgram(), 0);
    EXPECT_EQ(dispatch(effGetVstVersion), kVstVersion);
}

TEST_F(EffectBaseTest, SetupCallsSetAndClearTheirFlags) {
    effect->isSynth();
    effect->canProcessReplacing();
    effect->programsAreChunks();
    addEditor();
    EXPECT_EQ(aeffect->flags, effFlagsIsSynth | effFlagsCanReplacing | effFlagsProgramChunks | effFlagsHasEditor);
    EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategSynth);
    effect->isSynth(false);
    effect->programsAreChunks(false);
    EXPECT_EQ(aeffect->flags, effFlagsCanReplacing | effFlagsHasEditor);
    EXPECT_EQ(dispatch(effGetPlugCategory), kPlugCategUnknown);
}

struct RoutingCase {
    std::int32_t opcode;
    std::int32_t index;
    std::intptr_t value;
    float opt;
    const char* operation;
    std::intptr_t expectedIndex;  // what the operation saw as its index
    std::intptr_t expectedValue;  // ... and its value
};

TEST_F(EffectBaseTest, OpcodesReachTheirOperationsWithTheirArguments) {
    const std::vector<RoutingCase> cases = {
        {effMainsChanged, 0, 0, 0.0f, "suspend", 0, 0},
        {effMainsChanged, 0, 1, 0.0f, "resume", 0, 0},
        {effSetBlockSize, 0, 512, 0.0f, "setBlockSize", 0, 512},
        {effSetProgram, 0, 0, 0.0f, "setProgram", 0, 0},
        {effGetProgramNameIndexed, 0, 3, 0.0f, "getProgramNameIndexed", 0, 3},
        {effGetOutputProperties, 0, 0, 0.0f, "getOutputProperties", 0, 0},
        {effGetInputProperties, 1, 0, 0.0f, "getInputProperties", 1, 0},
        {effVendorSpecific, kVstWheelVendorIndex, kVstWheelVendorValue, 2.0f, "vendorSpecific", kVstWheelVendorIndex,
         kVstWheelVendorValue},
    };
    char buffer[256];
    VstPinProperties pin;
    for (const RoutingCase& c : cases) {
        log.calls.clear();
        log.index = -99;
        log.value = -99;
        void* ptr = c.opcode == effGetOutputProperties || c.opcode == effGetInputProperties
                        ? static_cast<void*>(&pin)
                        : static_cast<void*>(buffer);
        dispatch(c.opcode, c.index, c.value, ptr, c.opt);
        ASSERT_EQ(log.calls.size(), 1u) << c.operation;
        EXPECT_EQ(log.calls.front(), c.operation);
        EXPECT_EQ(log.index, c.expectedIndex) << c.operation;
        EXPECT_EQ(log.value, c.expectedValue) << c.operation;
    }
    EXPECT_EQ(dispatch(effVendorSpecific, 1, 2, nullptr, 2.5f), 7);
    EXPECT_EQ(log.opt, 2.5f);
    dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    EXPECT_EQ(log.opt, 48000.0f);

    char canDoText[] = "receiveVstEvents";
    EXPECT_EQ(dispatch(effCanDo, 0, 0, canDoText), -1);
    EXPECT_EQ(log.text, canDoText);
    char programName[] = "Bass One";
    dispatch(effSetProgramName, 0, 0, programName);
    EXPECT_EQ(log.text, programName);
    char typed[] = "0.5";
    EXPECT_EQ(dispatch(effString2Parameter, 4, 0, typed), 1);
    EXPECT_EQ(log.index, 4);
}

TEST_F(EffectBaseTest, ProgramChangesOutsideTheProgramCountAreIgnored) {
    for (std::intptr_t program : {std::intptr_t{1}, std::intptr_t{-1}, INTPTR_MAX, INTPTR_MIN})
        dispatch(effSetProgram, 0, program);
    EXPECT_FALSE(log.saw("setProgram"));
    EXPECT_EQ(dispatch(effGetProgram), 0);
}

struct TextLimitCase {
    std::int32_t opcode;
    std::size_t maxChars;
};

TEST_F(EffectBaseTest, TextsReachTheHostCutToTheirLimitsWithANul) {
    const std::vector<TextLimitCase> cases = {
        {effGetProgramName, kVstMaxProgNameLen},        {effGetParamLabel, kVstMaxParamStrLen},
        {effGetParamDisplay, kVstMaxParamStrLen},       {effGetParamName, kVstMaxParamStrLen},
        {effGetProgramNameIndexed, kVstMaxProgNameLen}, {effGetEffectName, kVstMaxEffectNameLen},
        {effGetVendorString, kVstMaxVendorStrLen},      {effGetProductString, kVstMaxProductStrLen},
    };
    for (const TextLimitCase& c : cases) {
        std::vector<char> buffer(256, 'x');
        EXPECT_EQ(dispatch(c.opcode, 0, 0, buffer.data()), 1) << c.opcode;
        EXPECT_EQ(std::string(buffer.data()), kOverlongText.substr(0, c.maxChars)) << c.opcode;
        EXPECT_EQ(buffer[c.maxChars + 1], 'x') << c.opcode;
    }
    // Parameter texts are asked for with any index; the operation decides.
    char name[16];
    dispatch(effGetParamName, 5000, 0, name);
    EXPECT_EQ(log.index, 5000);
}

TEST_F(EffectBaseTest, RefusedAnswersLeaveTheHostsBuffersAsTheyWere) {
    std::vector<char> text(64, 'x');
    EXPECT_EQ(dispatch(effGetProgramNameIndexed, 1, 0, text.data()), 0);
    EXPECT_EQ(text, std::vector<char>(64, 'x'));

    VstPinProperties pin;
    std::memset(&pin, 'x', sizeof pin);
    EXPECT_EQ(dispatch(effGetOutputProperties, 1, 0, &pin), 0);
    EXPECT_EQ(pin.label[0], 'x');
    EXPECT_EQ(pin.future[47], 'x');
}

TEST_F(EffectBaseTest, PinRecordsReachTheHostZeroedAndTerminated) {
    VstPinProperties pin;
    std::memset(&pin, 'x', sizeof pin);
    ASSERT_EQ(dispatch(effGetOutputProperties, 0, 0, &pin), 1);
    EXPECT_EQ(std::strlen(pin.label), sizeof pin.label - 1);
    EXPECT_EQ(pin.flags, kVstPinIsActive);
    EXPECT_EQ(pin.shortLabel[0], '\0');
    EXPECT_EQ(pin.future[47], '\0');
}

// Each of these would reach an operation that writes through ptr or reads it.
TEST_F(EffectBaseTest, OpcodesWithoutTheirBufferAnswerZeroAndReachNothing) {
    effect->programsAreChunks();
    addEditor();
    log.calls.clear();
    for (std::int32_t opcode :
         {effSetProgramName, effGetProgramName, effGetParamLabel, effGetParamDisplay, effGetParamName, effEditGetRect,
          effGetChunk, effSetChunk, effProcessEvents, effString2Parameter, effGetProgramNameIndexed,
          effGetInputProperties, effGetOutputProperties, effGetEffectName, effGetVendorString, effGetProductString,
          effCanDo}) {
        EXPECT_EQ(dispatch(opcode, 0, 16, nullptr), 0) << opcode;
    }
    EXPECT_TRUE(log.calls.empty()) << log.calls.front();
}

TEST_F(EffectBaseTest, UnknownOpcodesAnswerZero) {
    for (std::int32_t opcode : {9, 16, 20, 28, 43, 57, 70, 80, 200, -1, INT_MAX, INT_MIN})
        EXPECT_EQ(dispatch(opcode, 1, 1, &log, 1.0f), 0) << opcode;
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(EffectBaseTest, EventListsReachTheEffectOnlyWhenUsable) {
    VstEvents events{};
    events.numEvents = -3;
    EXPECT_EQ(dispatch(effProcessEvents, 0, 0, &events), 0);
    EXPECT_FALSE(log.saw("processEvents"));
    events.numEvents = 0;
    EXPECT_EQ(dispatch(effProcessEvents, 0, 0, &events), 1);
    EXPECT_TRUE(log.saw("processEvents"));
}

TEST_F(EffectBaseTest, ChunksAreExchangedOnlyWhenTheEffectUsesThem) {
    void* data = &log;
    EXPECT_EQ(dispatch(effGetChunk, 0, 0, &data), 0);
    EXPECT_EQ(data, &log);
    effect->programsAreChunks();
    EXPECT_EQ(dispatch(effGetChunk, 1, 0, &data), static_cast<std::intptr_t>(sizeof effect->chunk));
    EXPECT_EQ(data, effect->chunk);
    EXPECT_EQ(log.index, 1);
    EXPECT_EQ(dispatch(effSetChunk, 0, -5, effect->chunk), 0);
    EXPECT_EQ(dispatch(effSetChunk, 0, 12, effect->chunk), 1);
    EXPECT_EQ(log.value, 12);
}

TEST_F(EffectBaseTest, ParameterIndexesOutsideTheCountNeverReachTheEffect) {
    for (std::int32_t index : {-1, ProbeEffect::kParams, INT_MAX, INT_MIN}) {
        aeffect->setParameter(aeffect, index, 0.3f);
        EXPECT_EQ(aeffect->getParameter(aeffect, index), 0.0f);
        EXPECT_EQ(dispatch(effCanBeAutomated, index), 0);
        char text[] = "1";
        EXPECT_EQ(dispatch(effString2Parameter, index, 0, text), 0);
    }
    EXPECT_TRUE(log.calls.empty());
    aeffect->setParameter(aeffect, ProbeEffect::kParams - 1, 0.3f);
    EXPECT_EQ(log.index, ProbeEffect::kParams - 1);
    EXPECT_EQ(log.opt, 0.3f);
    EXPECT_EQ(aeffect->getParameter(aeffect, 0), 0.5f);
    EXPECT_EQ(dispatch(effCanBeAutomated, 0), 1);
}

TEST_F(EffectBaseTest, ProcessingReachesTheEffectOnlyWithFramesAndAllBuffers) {
    float left[4] = {}, right[4] = {};
    float* channels[2] = {left, right};
    float* oneMissing[2] = {left, nullptr};
    aeffect->processReplacing(aeffect, channels, channels, 0);
    aeffect->processReplacing(aeffect, channels, channels, -1);
    aeffect->processReplacing(aeffect, nullptr, channels, 4);
    aeffect->processReplacing(aeffect, channels, oneMissing, 4);
    aeffect->process(aeffect, oneMissing, channels, 4);
    EXPECT_TRUE(log.calls.empty());

    aeffect->processReplacing(aeffect, channels, channels, 4);
    aeffect->process(aeffect, channels, channels, 3);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"processReplacing", "process"}));
    EXPECT_EQ(log.value, 3);
}

TEST_F(EffectBaseTest, ANullEffectOrObjectIsAnswered) {
    EXPECT_EQ(aeffect->dispatcher(nullptr, effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
    aeffect->setParameter(nullptr, 0, 1.0f);
    EXPECT_EQ(aeffect->getParameter(nullptr, 0), 0.0f);
    aeffect->processReplacing(nullptr, nullptr, nullptr, 16);
    AEffect detached = *aeffect;
    detached.object = nullptr;
    EXPECT_EQ(detached.dispatcher(&detached, effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
    EXPECT_TRUE(log.calls.empty());
}

// Every report the misuse sink received, in order.
std::vector<std::string> misuseReports;
void recordMisuse(const char* text) { misuseReports.emplace_back(text); }

TEST_F(EffectBaseTest, EachKindOfHostMisuseIsReportedOnce) {
    const HostMisuseSink before = setHostMisuseSink(&recordMisuse);
    misuseReports.clear();
    float left[4] = {};
    float* channels[2] = {left, left};
    float* oneMissing[2] = {left, nullptr};
    VstEvents badEvents{};
    badEvents.numEvents = -1;
    // Called as a host does it right: nothing to report.
    aeffect->setParameter(aeffect, 0, 0.5f);
    aeffect->processReplacing(aeffect, channels, channels, 4);
    aeffect->processReplacing(aeffect, channels, channels, 0);
    dispatch(effSetProgram, 0, 0);
    EXPECT_TRUE(misuseReports.empty()) << misuseReports.front();
    log.calls.clear();

    for (int round = 0; round < 2; ++round) {
        dispatch(effGetEffectName, 0, 0, nullptr);
        dispatch(effCanDo, 0, 0, nullptr);
        aeffect->setParameter(aeffect, -1, 0.5f);
        aeffect->getParameter(aeffect, ProbeEffect::kParams);
        dispatch(effSetProgram, 0, 7);
        dispatch(effProcessEvents, 0, 0, &badEvents);
        aeffect->processReplacing(aeffect, channels, oneMissing, 4);
        dispatch(effSetChunk, 0, 12, effect->chunk);
        dispatch(effEditIdle);
    }
    EXPECT_EQ(misuseReports,
              (std::vector<std::string>{
                  "host misbehaving: a call that answers into a buffer came without one",
                  "host misbehaving: a parameter index outside the parameter count",
                  "host misbehaving: a program number outside the program count",
                  "host misbehaving: no event list, or a negative count of events",
                  "host misbehaving: audio without frames or with a missing channel",
                  "host misbehaving: a chunk call the effect does not take, or a chunk size out of range",
                  "host misbehaving: an editor call while the editor is not open",
              }));
    EXPECT_TRUE(log.calls.empty()) << log.calls.front();
    setHostMisuseSink(before);
}

TEST_F(EffectBaseTest, CloseDeletesTheEffectAndItsEditor) {
    addEditor();
    EXPECT_EQ(dispatch(effClose), 1);
    EXPECT_EQ(log.calls, std::vector<std::string>{"close"});
    EXPECT_TRUE(log.effectDestroyed);
    EXPECT_TRUE(log.editorDestroyed);
}

TEST_F(EffectBaseTest, ResumeOfAnInstrumentAsksTheHostForMidi) {
    dispatch(effMainsChanged, 0, 1);
    EXPECT_EQ(host().count(audioMasterWantMidi), 0u);
    effect->isSynth();
    dispatch(effMainsChanged, 0, 1);
    ASSERT_EQ(host().count(audioMasterWantMidi), 1u);
    EXPECT_EQ(host().last(audioMasterWantMidi)->value, 1);
    EXPECT_EQ(host().last(audioMasterWantMidi)->effect, aeffect);
}

TEST_F(EffectBaseTest, HostServicesSendTheirOpcodes) {
    VstTimeInfo* time = effect->getTimeInfo(kVstPpqPosValid | kVstTempoValid);
    EXPECT_EQ(time, &host().timeInfo);
    EXPECT_EQ(host().last(audioMasterGetTime)->value, kVstPpqPosValid | kVstTempoValid);
    host().answersTime = false;
    EXPECT_EQ(effect->getTimeInfo(kVstPpqPosValid), nullptr);

    EXPECT_TRUE(effect->beginEdit(7));
    EXPECT_EQ(host().last(audioMasterBeginEdit)->index, 7);
    EXPECT_TRUE(effect->endEdit(7));
    EXPECT_EQ(host().last(audioMasterEndEdit)->index, 7);
    EXPECT_TRUE(effect->updateDisplay());
    EXPECT_EQ(host().count(audioMasterUpdateDisplay), 1u);
    EXPECT_EQ(effect->getMasterVersion(), kVstVersion);

    effect->setParameterAutomated(3, 0.75f);
    EXPECT_TRUE(log.saw("setParameter"));
    ASSERT_NE(host().last(audioMasterAutomate), nullptr);
    EXPECT_EQ(host().last(audioMasterAutomate)->index, 3);
    EXPECT_EQ(host().last(audioMasterAutomate)->opt, 0.75f);
}

TEST(EffectWithoutHost, AnswersItsOwnCallsWithZero) {
    ProbeLog log;
    auto* effect = new ProbeEffect(nullptr, log);
    effect->isSynth();
    effect->resume();
    EXPECT_EQ(effect->getTimeInfo(kVstTempoValid), nullptr);
    EXPECT_EQ(effect->getMasterVersion(), 0);
    EXPECT_FALSE(effect->beginEdit(0));
    AEffect* aeffect = effect->getAeffect();
    EXPECT_EQ(aeffect->dispatcher(aeffect, effClose, 0, 0, nullptr, 0.0f), 1);
    EXPECT_TRUE(log.effectDestroyed);
}

TEST_F(EffectBaseTest, EditorOpcodesWithoutAnEditorAnswerZero) {
    ERect* rect = reinterpret_cast<ERect*>(&log);
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    int window = 0;
    for (std::int32_t opcode :
         {effEditOpen, effEditIdle, effEditClose, effEditKeyDown, effEditKeyUp, effSetEditKnobMode})
        EXPECT_EQ(dispatch(opcode, 'a', 1, &window), 0) << opcode;
}

TEST_F(EffectBaseTest, EditorIsReachedOnlyInTheStateItExpects) {
    ProbeEditor* editor = addEditor();
    EXPECT_EQ(effect->getEditor(), editor);

    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    EXPECT_EQ(rect, &editor->bounds);

    // Closed: idle, close and keys are not passed on.
    dispatch(effEditIdle);
    dispatch(effEditClose);
    EXPECT_EQ(dispatch(effEditKeyDown, 'a', 1), 0);
    EXPECT_TRUE(log.calls.empty());

    int firstWindow = 0, secondWindow = 0;
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, &firstWindow), 1);
    EXPECT_TRUE(editor->isOpen());
    dispatch(effEditIdle);
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, &secondWindow), 1);  // an open editor keeps its window
    EXPECT_EQ(editor->parentWindow(), &firstWindow);
    dispatch(effEditClose);
    EXPECT_FALSE(editor->isOpen());
    dispatch(effEditIdle);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"open", "idle", "close"}));
}

TEST_F(EffectBaseTest, KeysReachAnOpenEditorWithCharacterVirtualKeyAndModifiers) {
    addEditor();
    int window = 0;
    dispatch(effEditOpen, 0, 0, &window);
    EXPECT_EQ(dispatch(effEditKeyDown, 'q', 5, nullptr, 3.0f), 1);
    EXPECT_EQ(log.key.character, 'q');
    EXPECT_EQ(log.key.virt, 5);
    EXPECT_EQ(log.key.modifier, 3);
    // Modifiers that do not fit a byte are dropped rather than converted.
    for (float opt : {1.0e9f, -4.0f, std::nanf("")}) {
        dispatch(effEditKeyDown, 'q', 5, nullptr, opt);
        EXPECT_EQ(log.key.modifier, 0) << opt;
    }
    EXPECT_EQ(dispatch(effEditKeyUp, 'q', 5), 0);  // the base leaves releases to the host
}

}  // namespace
}  // namespace qvx::vst

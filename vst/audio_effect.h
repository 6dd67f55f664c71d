#pragma once

#include "vst/vst_abi.h"

namespace qvx::vst {

class AEffEditor;

// The plug-in side of the binary interface: the effect and its editor. An
// editor registers with its effect when it is made and the effect dispatches
// the host's editor opcodes to it, so the two bases live in one header.
//
// An AudioEffect owns the AEffect that the host holds, answers the host's
// opcodes by calling the virtual operations below and wraps the host
// callback. A plug-in derives from AudioEffectX and overrides what it needs;
// every default is safe to leave.
//
// The dispatcher never hands an operation a null buffer: an opcode whose
// buffer is missing answers 0. Texts that operations write go through a
// scratch buffer and are cut to the interface's limits before they reach the
// host's memory.
class AudioEffect {
public:
    // numPrograms and numParams are what the host sees; negative counts are
    // taken as 0.
    AudioEffect(HostCallback host, std::int32_t numPrograms, std::int32_t numParams);
    // Deletes the editor set with setEditor.
    virtual ~AudioEffect();

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // The structure handed to the host by the entry point.
    AEffect* getAeffect() { return &cEffect; }

    // Answers one host opcode; unknown opcodes answer 0. effClose deletes
    // this object.
    virtual std::intptr_t dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                     float opt);

    // effOpen: the host has the effect and may now call anything.
    virtual void open() {}
    // effClose: the last call before the object is deleted.
    virtual void close() {}
    // effMainsChanged with 0: processing stops until resume.
    virtual void suspend() {}
    // effMainsChanged with any other value: processing is about to start.
    virtual void resume() {}
    // effSetSampleRate: the rate of the coming processing calls.
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    // effSetBlockSize: the largest frame count of a processing call.
    virtual void setBlockSize(std::int32_t frames) { blockSize = frames; }

    // The deprecated accumulating process: adds to the outputs. Called only
    // with a positive frame count and non-null buffers for every pin.
    virtual void process(float** /*inputs*/, float** /*outputs*/, std::int32_t /*sampleFrames*/) {}
    // Replacing process: overwrites the outputs. Same guarantees as process.
    virtual void processReplacing(float** /*inputs*/, float** /*outputs*/, std::int32_t /*sampleFrames*/) {}

    // A normalised parameter value, 0 to 1. The host's calls reach these
    // only with an index below the parameter count.
    virtual void setParameter(std::int32_t /*index*/, float /*value*/) {}
    virtual float getParameter(std::int32_t /*index*/) { return 0.0f; }
    // Sets a parameter and tells the host, which records it as automation.
    void setParameterAutomated(std::int32_t index, float value);

    // effSetProgram: reached only with a program below the program count.
    virtual void setProgram(std::int32_t program) { curProgram = program; }
    // effGetProgram: the current program.
    virtual std::int32_t getProgram() { return curProgram; }
    // effSetProgramName: the host's new name for the current program.
    virtual void setProgramName(const char* /*name*/) {}
    // effGetProgramName: at most kVstMaxProgNameLen characters.
    virtual void getProgramName(char* name) { name[0] = '\0'; }
    // effGetParamLabel, effGetParamDisplay, effGetParamName: at most
    // kVstMaxParamStrLen characters each. Called for any index the host sends.
    virtual void getParameterLabel(std::int32_t /*index*/, char* label) { label[0] = '\0'; }
    virtual void getParameterDisplay(std::int32_t /*index*/, char* text) { text[0] = '\0'; }
    virtual void getParameterName(std::int32_t /*index*/, char* text) { text[0] = '\0'; }

    // effGetChunk and effSetChunk, only used when programsAreChunks is set.
    // getChunk points data at memory the object keeps and returns its size.
    virtual std::int32_t getChunk(void** /*data*/, bool /*isPreset*/) { return 0; }
    virtual std::int32_t setChunk(void* /*data*/, std::int32_t /*byteSize*/, bool /*isPreset*/) { return 0; }

    void setUniqueID(std::int32_t id) { cEffect.uniqueID = id; }
    void setNumInputs(std::int32_t inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(std::int32_t outputs) { cEffect.numOutputs = outputs; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }

    // The effect owns the editor from here on and deletes it when it goes;
    // an editor it replaces is no longer its to delete. Setting an editor
    // also tells the host that there is one.
    void setEditor(AEffEditor* newEditor);
    AEffEditor* getEditor() const { return editor; }

    float getSampleRate() const { return sampleRate; }
    std::int32_t getBlockSize() const { return blockSize; }

    // Sends one opcode to the host; 0 when there is no host callback.
    std::intptr_t callHost(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* ptr = nullptr,
                           float opt = 0.0f);
    // The host's interface version, e.g. 2400.
    std::int32_t getMasterVersion();

protected:
    void setFlag(std::int32_t flag, bool state);
    bool hasFlag(std::int32_t flag) const { return (cEffect.flags & flag) != 0; }

    AEffect cEffect{};
    HostCallback audioMaster = nullptr;
    AEffEditor* editor = nullptr;
    // The rate and block size a host commonly starts with, until it tells.
    float sampleRate = 44100.0f;
    std::int32_t blockSize = 1024;
    std::int32_t curProgram = 0;

private:
    static std::intptr_t VST_CALL dispatchEffect(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                                 std::intptr_t value, void* ptr, float opt);
    static void VST_CALL processEffect(AEffect* effect, float** inputs, float** outputs, std::int32_t sampleFrames);
    static void VST_CALL processReplacingEffect(AEffect* effect, float** inputs, float** outputs,
                                                std::int32_t sampleFrames);
    static void VST_CALL setParameterEffect(AEffect* effect, std::int32_t index, float value);
    static float VST_CALL getParameterEffect(AEffect* effect, std::int32_t index);

    static AudioEffect* fromAeffect(AEffect* effect);
    bool buffersUsable(float** inputs, float** outputs, std::int32_t sampleFrames) const;
};

// The interface version 2.4 additions: events, names and pins, the
// instrument flag, and the host services a 2.4 plug-in calls.
class AudioEffectX : public AudioEffect {
public:
    using AudioEffect::AudioEffect;

    std::intptr_t dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                             float opt) override;

    // Asks the host for MIDI events when the effect is an instrument.
    void resume() override;

    // effProcessEvents: the events of the coming processing call. numEvents
    // is at least 0; entries of the list may be null.
    virtual std::int32_t processEvents(VstEvents* /*events*/) { return 0; }
    // effCanBeAutomated: reached only with an index below the parameter count.
    virtual bool canParameterBeAutomated(std::int32_t /*index*/) { return true; }
    // effString2Parameter: sets a parameter from a text the user typed.
    virtual bool string2parameter(std::int32_t /*index*/, const char* /*text*/) { return false; }
    // effGetProgramNameIndexed: at most kVstMaxProgNameLen characters; the
    // host's buffer is left as it was when this returns false.
    virtual bool getProgramNameIndexed(std::int32_t /*category*/, std::int32_t /*index*/, char* /*text*/) {
        return false;
    }
    // effGetInputProperties, effGetOutputProperties: fill a zeroed record
    // for pin index; the host's record is left as it was on false.
    virtual bool getInputProperties(std::int32_t /*index*/, VstPinProperties* /*properties*/) { return false; }
    virtual bool getOutputProperties(std::int32_t /*index*/, VstPinProperties* /*properties*/) { return false; }
    // effGetPlugCategory: synth for an instrument, otherwise unknown.
    virtual VstPlugCategory getPlugCategory();
    // effSetBypass: true when the effect bypasses itself.
    virtual bool setBypass(bool /*onOff*/) { return false; }
    // effGetEffectName (at most kVstMaxEffectNameLen characters),
    // effGetVendorString (kVstMaxVendorStrLen), effGetProductString
    // (kVstMaxProductStrLen): true when the text was written.
    virtual bool getEffectName(char* /*name*/) { return false; }
    virtual bool getVendorString(char* /*text*/) { return false; }
    virtual bool getProductString(char* /*text*/) { return false; }
    // effGetVendorVersion.
    virtual std::int32_t getVendorVersion() { return 0; }
    // effVendorSpecific: a host's own extension, 0 when not understood.
    virtual std::intptr_t vendorSpecific(std::int32_t /*index*/, std::intptr_t /*value*/, void* /*ptr*/,
                                         float /*opt*/) {
        return 0;
    }
    // effCanDo: 1 can do, -1 cannot, 0 do not know.
    virtual std::int32_t canDo(const char* /*text*/) { return 0; }
    // effGetTailSize: samples of sound after the input stops; 0 is default.
    virtual std::int32_t getTailSize() { return 0; }
    // effGetVstVersion.
    virtual std::int32_t getVstVersion() { return kVstVersion; }
    // effBeginSetProgram, effEndSetProgram: bracket a program change.
    virtual bool beginSetProgram() { return false; }
    virtual bool endSetProgram() { return false; }
    // effStartProcess, effStopProcess.
    virtual std::int32_t startProcess() { return 0; }
    virtual std::int32_t stopProcess() { return 0; }
    // effGetNumMidiInputChannels, effGetNumMidiOutputChannels.
    virtual std::int32_t getNumMidiInputChannels() { return 0; }
    virtual std::int32_t getNumMidiOutputChannels() { return 0; }

    void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }
    void noTail(bool state = true) { setFlag(effFlagsNoSoundInStop, state); }

    // The host's time information with at least the kVst*Valid fields of
    // filter filled in, or null when the host has none.
    VstTimeInfo* getTimeInfo(std::int32_t filter);
    // Asks the host for MIDI events.
    bool wantEvents(std::int32_t filter = 1);
    // Passes events out to the host.
    bool sendVstEventsToHost(VstEvents* events);
    // The pin counts or the initial delay have changed.
    bool ioChanged();
    // Asks the host to resize the editor window.
    bool sizeWindow(std::int32_t width, std::int32_t height);
    // Asks the host to read names and values again.
    bool updateDisplay();
    // A parameter gesture of the user starts or ends.
    virtual bool beginEdit(std::int32_t index);
    virtual bool endEdit(std::int32_t index);
    // 1 the host can do, -1 cannot, 0 does not know.
    std::int32_t canHostDo(const char* text);
};

// A key as the host reports it with effEditKeyDown and effEditKeyUp.
struct VstKeyCode {
    std::int32_t character;  // ASCII, 0 for keys without one
    std::uint8_t virt;       // the host's virtual key number
    std::uint8_t modifier;   // the host's modifier bits
};

// The editor of an effect: a window inside the one the host gives to open.
// Constructing an editor with its effect registers it there, and the effect
// deletes it when it goes, so an editor must not call into the effect from
// its destructor. The dispatcher calls open only while closed (a second
// open of an open editor keeps the window it has) and idle, close and the
// key events only while open; getRect may come at any time.
class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* owner) : effect(owner) {
        if (effect != nullptr) effect->setEditor(this);
    }
    virtual ~AEffEditor() = default;

    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    // Points rect at the editor's rectangle, which must outlive the call;
    // false when the editor has no size to report.
    virtual bool getRect(ERect** rect) {
        *rect = nullptr;
        return false;
    }
    // Builds the window inside parentWindow (an HWND on Windows); true when
    // it exists. Overrides call the base first.
    virtual bool open(void* parentWindow) {
        systemWindow = parentWindow;
        opened = true;
        return true;
    }
    // Tears the window down. Overrides call the base last.
    virtual void close() {
        opened = false;
        systemWindow = nullptr;
    }
    virtual bool isOpen() const { return opened; }
    // Called often by the host while the window is open.
    virtual void idle() {}
    // true when the editor consumed the key; false leaves it to the host.
    virtual bool onKeyDown(VstKeyCode& /*key*/) { return false; }
    virtual bool onKeyUp(VstKeyCode& /*key*/) { return false; }
    // true when the editor consumed the wheel turn.
    virtual bool onWheel(float /*distance*/) { return false; }
    // The effect reports every parameter change, and the parameter whose
    // edit gesture is under way (-1 when none), so that an editor showing
    // parameters can follow them.
    virtual void setParameter(std::int32_t /*index*/, float /*value*/) {}
    virtual void setEditedParameter(std::int32_t /*index*/) {}
    // effSetEditKnobMode: how knobs follow the mouse.
    virtual bool setKnobMode(std::int32_t /*mode*/) { return false; }

    AudioEffect* getEffect() const { return effect; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;  // the parent window given to open

private:
    bool opened = false;
};

// Made by the plug-in: a new effect for the host, or null when it cannot be
// made. The entry point (vst_entry.cpp) calls it once per instance.
AudioEffect* createEffectInstance(HostCallback host);

}  // namespace qvx::vst

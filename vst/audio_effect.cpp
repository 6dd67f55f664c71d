#include "vst/audio_effect.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "support/bounded_copy.h"
#include "vst/host_misuse.h"

namespace qvx::vst {
namespace {

// Large enough for any text an operation writes; what reaches the host is
// cut to the interface's limit for that text.
constexpr std::size_t kScratchTextSize = 256;

// The safe answer to a misused call, reported in debug builds.
std::intptr_t refuse(HostMisuse kind) {
    hostMisbehaving(kind);
    return 0;
}

// Lets write fill a zeroed scratch buffer and copies the result into the
// host's buffer, so neither an overlong text nor a missing NUL runs past
// the limit. The host's buffer is touched only when write succeeds.
template <typename Write>
std::intptr_t answerText(void* hostBuffer, std::size_t maxChars, Write write) {
    if (hostBuffer == nullptr) return refuse(HostMisuse::MissingBuffer);
    char scratch[kScratchTextSize] = {};
    if (!write(scratch)) return 0;
    scratch[kScratchTextSize - 1] = '\0';
    qvx::copyBounded(static_cast<char*>(hostBuffer), scratch, maxChars);
    return 1;
}

// The same for a pin record, whose two texts must end inside their fields.
template <typename Fill>
std::intptr_t answerPin(void* hostRecord, Fill fill) {
    if (hostRecord == nullptr) return refuse(HostMisuse::MissingBuffer);
    VstPinProperties pin{};
    if (!fill(&pin)) return 0;
    pin.label[sizeof pin.label - 1] = '\0';
    pin.shortLabel[sizeof pin.shortLabel - 1] = '\0';
    std::memcpy(hostRecord, &pin, sizeof pin);
    return 1;
}

// The key modifiers travel in a float; anything outside a byte means none.
std::uint8_t modifierBits(float opt) {
    if (!(opt >= 0.0f && opt <= 255.0f)) return 0;
    return static_cast<std::uint8_t>(opt);
}

}  // namespace

// ---------------------------------------------------------------------------
// AudioEffect

AudioEffect::AudioEffect(HostCallback host, std::int32_t numPrograms, std::int32_t numParams) : audioMaster(host) {
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = &AudioEffect::dispatchEffect;
    cEffect.process = &AudioEffect::processEffect;
    cEffect.setParameter = &AudioEffect::setParameterEffect;
    cEffect.getParameter = &AudioEffect::getParameterEffect;
    cEffect.numPrograms = std::max(numPrograms, 0);
    cEffect.numParams = std::max(numParams, 0);
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.version = 1;
    // Always present; effFlagsCanReplacing tells the host whether to use it.
    cEffect.processReplacing = &AudioEffect::processReplacingEffect;
}

AudioEffect::~AudioEffect() { delete editor; }

void AudioEffect::setFlag(std::int32_t flag, bool state) {
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

void AudioEffect::setEditor(AEffEditor* newEditor) {
    editor = newEditor;
    setFlag(effFlagsHasEditor, editor != nullptr);
}

std::intptr_t AudioEffect::callHost(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                    float opt) {
    if (audioMaster == nullptr) return 0;
    return audioMaster(&cEffect, opcode, index, value, ptr, opt);
}

std::int32_t AudioEffect::getMasterVersion() { return static_cast<std::int32_t>(callHost(audioMasterVersion)); }

void AudioEffect::setParameterAutomated(std::int32_t index, float value) {
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

std::intptr_t AudioEffect::dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                      float opt) {
    switch (opcode) {
    case effOpen: open(); return 0;
    case effClose:
        close();
        delete this;
        return 1;
    case effSetProgram:
        if (!(value >= 0 && value < cEffect.numPrograms)) return refuse(HostMisuse::ProgramOutOfRange);
        setProgram(static_cast<std::int32_t>(value));
        return 0;
    case effGetProgram: return getProgram();
    case effSetProgramName:
        if (ptr == nullptr) return refuse(HostMisuse::MissingBuffer);
        setProgramName(static_cast<const char*>(ptr));
        return 0;
    case effGetProgramName:
        return answerText(ptr, kVstMaxProgNameLen, [&](char* text) {
            getProgramName(text);
            return true;
        });
    case effGetParamLabel:
        return answerText(ptr, kVstMaxParamStrLen, [&](char* text) {
            getParameterLabel(index, text);
            return true;
        });
    case effGetParamDisplay:
        return answerText(ptr, kVstMaxParamStrLen, [&](char* text) {
            getParameterDisplay(index, text);
            return true;
        });
    case effGetParamName:
        return answerText(ptr, kVstMaxParamStrLen, [&](char* text) {
            getParameterName(index, text);
            return true;
        });
    case effSetSampleRate: setSampleRate(opt); return 0;
    case effSetBlockSize: setBlockSize(static_cast<std::int32_t>(value)); return 0;
    case effMainsChanged:
        if (value == 0)
            suspend();
        else
            resume();
        return 0;

    case effEditGetRect: {
        if (ptr == nullptr) return refuse(HostMisuse::MissingBuffer);
        ERect** hostRect = static_cast<ERect**>(ptr);
        *hostRect = nullptr;
        if (editor == nullptr) return 0;
        ERect* rect = nullptr;
        if (!editor->getRect(&rect) || rect == nullptr) return 0;
        *hostRect = rect;
        return 1;
    }
    case effEditOpen:
        if (editor == nullptr) return 0;
        // A second open of an open editor keeps the window it has.
        if (editor->isOpen()) return 1;
        return editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor == nullptr || !editor->isOpen()) return refuse(HostMisuse::EditorNotOpen);
        editor->close();
        return 0;
    case effEditIdle:
        if (editor == nullptr || !editor->isOpen()) return refuse(HostMisuse::EditorNotOpen);
        editor->idle();
        return 0;

    case effGetChunk:
        if (ptr == nullptr) return refuse(HostMisuse::MissingBuffer);
        if (!hasFlag(effFlagsProgramChunks)) return refuse(HostMisuse::UnusableChunk);
        *static_cast<void**>(ptr) = nullptr;
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        if (ptr == nullptr) return refuse(HostMisuse::MissingBuffer);
        if (value <= 0 || !std::in_range<std::int32_t>(value) || !hasFlag(effFlagsProgramChunks))
            return refuse(HostMisuse::UnusableChunk);
        return setChunk(ptr, static_cast<std::int32_t>(value), index != 0);

    default: return 0;
    }
}

AudioEffect* AudioEffect::fromAeffect(AEffect* effect) {
    if (effect == nullptr) return nullptr;
    return static_cast<AudioEffect*>(effect->object);
}

bool AudioEffect::buffersUsable(float** inputs, float** outputs, std::int32_t sampleFrames) const {
    // A block of no frames is a host's way to flush; fewer is a fault.
    if (sampleFrames < 0) hostMisbehaving(HostMisuse::UnusableAudioBuffers);
    if (sampleFrames <= 0) return false;
    auto allPresent = [](float** channels, std::int32_t count) {
        if (count <= 0) return true;
        if (channels == nullptr) return false;
        return std::all_of(channels, channels + count, [](float* channel) { return channel != nullptr; });
    };
    const bool usable = allPresent(inputs, cEffect.numInputs) && allPresent(outputs, cEffect.numOutputs);
    if (!usable) hostMisbehaving(HostMisuse::UnusableAudioBuffers);
    return usable;
}

std::intptr_t VST_CALL AudioEffect::dispatchEffect(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                                   std::intptr_t value, void* ptr, float opt) {
    AudioEffect* self = fromAeffect(effect);
    return self != nullptr ? self->dispatcher(opcode, index, value, ptr, opt) : 0;
}

void VST_CALL AudioEffect::processEffect(AEffect* effect, float** inputs, float** outputs, std::int32_t sampleFrames) {
    AudioEffect* self = fromAeffect(effect);
    if (self != nullptr && self->buffersUsable(inputs, outputs, sampleFrames))
        self->process(inputs, outputs, sampleFrames);
}

void VST_CALL AudioEffect::processReplacingEffect(AEffect* effect, float** inputs, float** outputs,
                                                  std::int32_t sampleFrames) {
    AudioEffect* self = fromAeffect(effect);
    if (self != nullptr && self->buffersUsable(inputs, outputs, sampleFrames))
        self->processReplacing(inputs, outputs, sampleFrames);
}

void VST_CALL AudioEffect::setParameterEffect(AEffect* effect, std::int32_t index, float value) {
    AudioEffect* self = fromAeffect(effect);
    if (self == nullptr) return;
    if (index < 0 || index >= self->cEffect.numParams) {
        hostMisbehaving(HostMisuse::ParameterOutOfRange);
        return;
    }
    self->setParameter(index, value);
}

float VST_CALL AudioEffect::getParameterEffect(AEffect* effect, std::int32_t index) {
    AudioEffect* self = fromAeffect(effect);
    if (self == nullptr) return 0.0f;
    if (index < 0 || index >= self->cEffect.numParams) {
        hostMisbehaving(HostMisuse::ParameterOutOfRange);
        return 0.0f;
    }
    return self->getParameter(index);
}

// ---------------------------------------------------------------------------
// AudioEffectX

std::intptr_t AudioEffectX::dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                       float opt) {
    switch (opcode) {
    case effProcessEvents: {
        auto* events = static_cast<VstEvents*>(ptr);
        if (events == nullptr || events->numEvents < 0) return refuse(HostMisuse::UnusableEventList);
        return processEvents(events);
    }
    case effCanBeAutomated:
        if (index < 0 || index >= cEffect.numParams) return refuse(HostMisuse::ParameterOutOfRange);
        return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter:
        if (ptr == nullptr) return refuse(HostMisuse::MissingBuffer);
        if (index < 0 || index >= cEffect.numParams) return refuse(HostMisuse::ParameterOutOfRange);
        return string2parameter(index, static_cast<const char*>(ptr)) ? 1 : 0;
    case effGetProgramNameIndexed:
        return answerText(ptr, kVstMaxProgNameLen, [&](char* text) {
            return getProgramNameIndexed(static_cast<std::int32_t>(value), index, text);
        });
    case effGetInputProperties:
        return answerPin(ptr, [&](VstPinProperties* pin) { return getInputProperties(index, pin); });
    case effGetOutputProperties:
        return answerPin(ptr, [&](VstPinProperties* pin) { return getOutputProperties(index, pin); });
    case effGetPlugCategory: return getPlugCategory();
    case effSetBypass: return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
        return answerText(ptr, kVstMaxEffectNameLen, [&](char* text) { return getEffectName(text); });
    case effGetVendorString:
        return answerText(ptr, kVstMaxVendorStrLen, [&](char* text) { return getVendorString(text); });
    case effGetProductString:
        return answerText(ptr, kVstMaxProductStrLen, [&](char* text) { return getProductString(text); });
    case effGetVendorVersion: return getVendorVersion();
    case effVendorSpecific: return vendorSpecific(index, value, ptr, opt);
    case effCanDo:
        if (ptr == nullptr) return refuse(HostMisuse::MissingBuffer);
        return canDo(static_cast<const char*>(ptr));
    case effGetTailSize: return getTailSize();
    case effGetVstVersion: return getVstVersion();

    case effEditKeyDown:
    case effEditKeyUp: {
        if (editor == nullptr || !editor->isOpen()) return refuse(HostMisuse::EditorNotOpen);
        VstKeyCode key{index, static_cast<std::uint8_t>(value), modifierBits(opt)};
        bool consumed = opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
        return consumed ? 1 : 0;
    }
    case effSetEditKnobMode:
        if (editor == nullptr) return 0;
        return editor->setKnobMode(static_cast<std::int32_t>(value)) ? 1 : 0;

    case effBeginSetProgram: return beginSetProgram() ? 1 : 0;
    case effEndSetProgram: return endSetProgram() ? 1 : 0;
    case effStartProcess: return startProcess();
    case effStopProcess: return stopProcess();
    case effGetNumMidiInputChannels: return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels: return getNumMidiOutputChannels();

    default: return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

void AudioEffectX::resume() {
    if (hasFlag(effFlagsIsSynth)) wantEvents();
}

VstPlugCategory AudioEffectX::getPlugCategory() {
    return hasFlag(effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

VstTimeInfo* AudioEffectX::getTimeInfo(std::int32_t filter) {
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::wantEvents(std::int32_t filter) { return callHost(audioMasterWantMidi, 0, filter) != 0; }

bool AudioEffectX::sendVstEventsToHost(VstEvents* events) {
    if (events == nullptr) return false;
    return callHost(audioMasterProcessEvents, 0, 0, events) != 0;
}

bool AudioEffectX::ioChanged() { return callHost(audioMasterIOChanged) != 0; }

bool AudioEffectX::sizeWindow(std::int32_t width, std::int32_t height) {
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

bool AudioEffectX::updateDisplay() { return callHost(audioMasterUpdateDisplay) != 0; }

bool AudioEffectX::beginEdit(std::int32_t index) { return callHost(audioMasterBeginEdit, index) != 0; }

bool AudioEffectX::endEdit(std::int32_t index) { return callHost(audioMasterEndEdit, index) != 0; }

std::int32_t AudioEffectX::canHostDo(const char* text) {
    if (text == nullptr) return 0;
    return static_cast<std::int32_t>(callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text)));
}

}  // namespace qvx::vst

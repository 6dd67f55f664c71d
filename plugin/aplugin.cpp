#include "plugin/aplugin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "editor/u_editor.h"
#include "support/bounded_copy.h"

namespace qvx {

using namespace vst;

namespace {

constexpr const char* kEffectName = "QVX_RE_Converter";
constexpr const char* kVendor = "Tesmar";
constexpr std::int32_t kVendorVersion = 67074;
constexpr const char* kPinStem = "QVXConverter";
constexpr std::int32_t kTimeFlags = kVstPpqPosValid | kVstTempoValid;
// Written into reserved1 of every slot, free or taken. A slot is told free
// by its deltaFrames, so nothing reads the mark: it keeps the slots' bytes as
// they have always been.
constexpr std::uint8_t kSlotMark = 99;

float clampedParameter(float value) {
    if (!(value >= 0.0f)) return 0.0f;  // NaN too
    return value > 1.0f ? 1.0f : value;
}

}  // namespace

APlugin::APlugin(HostCallback host, qvx::PlatformServices* services)
    : AudioEffectX(host, 1, kHostParamCount),
      systemServices(services ? nullptr : qvx::makeSystemPlatformServices()),
      converterModel(services ? *services : *systemServices) {
    isSynth();
    new uEditor(this, &converterModel);  // registers itself as this effect's editor, which deletes it
    setNumInputs(2);
    setNumOutputs(2);
    canProcessReplacing();

    setUniqueID(static_cast<std::int32_t>(vstFourCharCode("QVXR")));
    for (VstMidiEvent& slot : pendingEvents) {
        slot.type = kVstMidiType;
        slot.byteSize = static_cast<std::int32_t>(sizeof(VstMidiEvent)) - 8;
        slot.deltaFrames = kFreeSlot;
        slot.midiData[3] = 0;
        slot.reserved1 = static_cast<char>(kSlotMark);
    }
    setProgram(0);
}

APlugin::~APlugin() {
    // The VST base deletes the editor after this object's members are gone:
    // an editor still open lets go of its window here, while the model is whole.
    if (editor && editor->isOpen()) editor->close();
}

void APlugin::setSampleRate(float) {}

void APlugin::expireDueEvents() {
    for (VstMidiEvent& slot : pendingEvents) {
        if (slot.deltaFrames == kFreeSlot) continue;
        if (slot.deltaFrames > 0) --slot.deltaFrames;
        if (slot.deltaFrames != 0) continue;
        slot.deltaFrames = kFreeSlot;
        if (--pendingCount < 0) {
            pendingCount = 0;
            return;
        }
        lastTimeInfo = getTimeInfo(kTimeFlags);
    }
}

void APlugin::processReplacing(float** inputs, float** outputs, std::int32_t sampleFrames) {
    lastTimeInfo = getTimeInfo(kTimeFlags);
    for (std::int32_t i = 0; i < sampleFrames; ++i) {
        if (pendingCount > 0) expireDueEvents();
        outputs[0][i] = inputs[0][i];
        outputs[1][i] = inputs[1][i];
    }
}

void APlugin::process(float** inputs, float** outputs, std::int32_t sampleFrames) {
    processReplacing(inputs, outputs, sampleFrames);
}

void APlugin::setParameter(std::int32_t index, float value) {
    if (index < 0 || index >= kHostParamCount) return;
    const float stored = clampedParameter(value);
    currentParams[static_cast<std::size_t>(index)].store(stored, std::memory_order_relaxed);
    hostProgram.params[static_cast<std::size_t>(index)].store(stored, std::memory_order_relaxed);
    if (editor) editor->setParameter(index, stored);
}

float APlugin::getParameter(std::int32_t index) {
    if (index < 0 || index >= kHostParamCount) return 0.0f;
    return currentParams[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
}

void APlugin::setProgram(std::int32_t program) {
    if (program != 0) return;
    curProgram = 0;
    for (std::size_t k = 0; k < static_cast<std::size_t>(kHostParamCount); ++k)
        currentParams[k].store(hostProgram.params[k].load(std::memory_order_relaxed), std::memory_order_relaxed);
    updateDisplay();
}

void APlugin::setProgramName(const char* name) {
    char cleaned[256];
    qvx::copyBounded(cleaned, name);
    qvx::cleanProgramName(cleaned);
    if (cleaned[0] == '\0') return;
    std::lock_guard lock(nameMutex);
    std::memcpy(hostProgram.name, cleaned, std::strlen(cleaned) + 1);
}

void APlugin::getProgramName(char* name) {
    std::lock_guard lock(nameMutex);
    qvx::copyBounded(name, hostProgram.name, kVstMaxProgNameLen);
}

void APlugin::getParameterLabel(std::int32_t, char* label) { qvx::copyBounded(label, " ", kVstMaxParamStrLen); }
void APlugin::getParameterDisplay(std::int32_t, char* text) { qvx::copyBounded(text, " ", kVstMaxParamStrLen); }
void APlugin::getParameterName(std::int32_t, char* text) { qvx::copyBounded(text, " ", kVstMaxParamStrLen); }

bool APlugin::beginEdit(std::int32_t index) {
    if (editor) editor->setEditedParameter(index);
    return AudioEffectX::beginEdit(index);
}

bool APlugin::endEdit(std::int32_t index) {
    if (editor) editor->setEditedParameter(-1);
    return AudioEffectX::endEdit(index);
}

bool APlugin::getProgramNameIndexed(std::int32_t, std::int32_t index, char* text) {
    if (index != 0) return false;
    char name[32];
    {
        std::lock_guard lock(nameMutex);
        std::memcpy(name, hostProgram.name, sizeof name);
    }
    qvx::cleanProgramName(name);
    qvx::copyBounded(text, name, kVstMaxProgNameLen);
    return true;
}

bool APlugin::getOutputProperties(std::int32_t index, VstPinProperties* properties) {
    if (index < 0 || index > 1) return false;
    std::snprintf(properties->label, sizeof properties->label, "%s %d", kPinStem, index + 1);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

std::int32_t APlugin::processEvents(VstEvents* events) {
    for (std::int32_t e = 0; e < events->numEvents; ++e) {
        const VstEvent* event = events->events[e];
        if (event == nullptr || event->type != kVstMidiType) continue;
        if (pendingCount >= kEventSlots) continue;
        const auto free = std::find_if(pendingEvents.begin(), pendingEvents.end(),
                                       [](const VstMidiEvent& slot) { return slot.deltaFrames == kFreeSlot; });
        if (free == pendingEvents.end()) continue;
        ++pendingCount;
        std::memcpy(&*free, event, sizeof(VstMidiEvent));
        free->reserved1 = static_cast<char>(kSlotMark);
        // A negative delta would never come due and hold its slot for good.
        if (free->deltaFrames < 0) free->deltaFrames = 0;
    }
    return 1;
}

bool APlugin::getEffectName(char* name) {
    qvx::copyBounded(name, kEffectName, kVstMaxEffectNameLen);
    return true;
}

bool APlugin::getVendorString(char* text) {
    qvx::copyBounded(text, kVendor, kVstMaxVendorStrLen);
    return true;
}

bool APlugin::getProductString(char* text) {
    qvx::copyBounded(text, kEffectName, kVstMaxProductStrLen);
    return true;
}

std::int32_t APlugin::getVendorVersion() { return kVendorVersion; }

std::intptr_t APlugin::vendorSpecific(std::int32_t index, std::intptr_t value, void*, float opt) {
    if (editor && index == kVstWheelVendorIndex && value == kVstWheelVendorValue) return editor->onWheel(opt) ? 1 : 0;
    return 0;
}

std::int32_t APlugin::canDo(const char* text) {
    for (const char* known : {"receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo"})
        if (std::strcmp(text, known) == 0) return 1;
    return 0;
}

}  // namespace qvx

qvx::vst::AudioEffect* qvx::vst::createEffectInstance(HostCallback host) {
    return new (std::nothrow) qvx::APlugin(host);
}

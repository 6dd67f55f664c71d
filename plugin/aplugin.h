#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "conversion/program_record.h"
#include "model/converter_model.h"
#include "support/platform_services.h"
#include "vst/audio_effect.h"

namespace qvx {

// The effect object the host creates: a stereo instrument with one program
// and 1000 parameters that passes its input through and takes MIDI without
// sounding it. It owns the converter's model, which its editor shows and
// commands.
class APlugin : public vst::AudioEffectX {
public:
    static constexpr std::int32_t kHostParamCount = 1000;
    static constexpr std::int32_t kEventSlots = 250;
    static constexpr std::int32_t kFreeSlot = -99;  // deltaFrames of a free slot

    // services must outlive the object; null gives the system's own, one for this object.
    APlugin(vst::HostCallback host, PlatformServices* services = nullptr);
    ~APlugin() override;

    // The host's sample rate does not matter to a pass-through.
    void setSampleRate(float rate) override;
    // Copies both inputs to the outputs and lets due MIDI events expire.
    void processReplacing(float** inputs, float** outputs, std::int32_t sampleFrames) override;
    // The same as processReplacing: it replaces the output, it does not add.
    void process(float** inputs, float** outputs, std::int32_t sampleFrames) override;
    // Stores the value, held to 0..1, for indexes 0 to 999.
    void setParameter(std::int32_t index, float value) override;
    // The stored value for 0 to 999, 0 for any other index.
    float getParameter(std::int32_t index) override;
    // Only program 0 exists; selecting it restores its parameters.
    void setProgram(std::int32_t program) override;
    // A cleaned, non-empty name replaces the program's name.
    void setProgramName(const char* name) override;
    // The program's name.
    void getProgramName(char* name) override;
    // " " for every parameter.
    void getParameterLabel(std::int32_t index, char* label) override;
    void getParameterDisplay(std::int32_t index, char* text) override;
    void getParameterName(std::int32_t index, char* text) override;
    // Tells the editor, then the host.
    bool beginEdit(std::int32_t index) override;
    bool endEdit(std::int32_t index) override;
    // Program 0's name, whatever the category.
    bool getProgramNameIndexed(std::int32_t category, std::int32_t index, char* text) override;
    // "QVXConverter 1" and "QVXConverter 2", active and stereo.
    bool getOutputProperties(std::int32_t index, vst::VstPinProperties* properties) override;
    // Keeps MIDI events until their frame has passed.
    std::int32_t processEvents(vst::VstEvents* events) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    std::int32_t getVendorVersion() override;
    // Passes a host's mouse-wheel call to the editor.
    std::intptr_t vendorSpecific(std::int32_t index, std::intptr_t value, void* ptr, float opt) override;
    // Events and time information can be received.
    std::int32_t canDo(const char* text) override;

    ConverterModel& model() { return converterModel; }

private:
    struct HostProgram {
        std::array<std::atomic<float>, kParamCount> params{};
        char name[32] = {};
    };

    void expireDueEvents();

    std::array<vst::VstMidiEvent, kEventSlots> pendingEvents{};
    // The host's answer to the last time request. Nothing reads it: the
    // requests are made where they always were, since a host sees them.
    vst::VstTimeInfo* lastTimeInfo = nullptr;
    // Written by the host's parameter calls on any thread: relaxed atomics.
    std::array<std::atomic<float>, kParamCount> currentParams{};
    std::int32_t pendingCount = 0;
    HostProgram hostProgram;
    mutable std::mutex nameMutex;  // the program name is a text: one writer at a time
    // The system's services, one for each object, when none were given.
    std::unique_ptr<PlatformServices> systemServices;
    ConverterModel converterModel;
};

}  // namespace qvx

// The smallest useful plug-in on our VST layer: a stereo instrument with one
// program and four parameters that passes its input through. It exercises
// the layer from a real module in a real host process.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>

#include "tests/vst_host/sample_plugin_info.h"
#include "vst/audio_effect.h"

namespace qvx::vst {
namespace {

class SampleEditor : public AEffEditor {
public:
    explicit SampleEditor(AudioEffect* effect) : AEffEditor(effect) {}

    bool getRect(ERect** rect) override {
        *rect = &bounds;
        return true;
    }

private:
    ERect bounds{0, 0, sample_plugin::kEditorHeight, sample_plugin::kEditorWidth};
};

class SamplePlugin : public AudioEffectX {
public:
    explicit SamplePlugin(HostCallback host)
        : AudioEffectX(host, 1, static_cast<std::int32_t>(sample_plugin::kParamNames.size())) {
        isSynth();
        new SampleEditor(this);  // registers itself; the base deletes it
        setNumInputs(2);
        setNumOutputs(2);
        canProcessReplacing();
        setUniqueID(sample_plugin::kUniqueId);
        std::strcpy(programName, sample_plugin::kInitialProgramName);
    }

    void processReplacing(float** inputs, float** outputs, std::int32_t sampleFrames) override {
        // memmove: hosts may hand the same memory as input and output.
        for (int channel = 0; channel < 2; ++channel)
            std::memmove(outputs[channel], inputs[channel], sizeof(float) * static_cast<std::size_t>(sampleFrames));
    }
    void process(float** inputs, float** outputs, std::int32_t sampleFrames) override {
        processReplacing(inputs, outputs, sampleFrames);
    }

    void setParameter(std::int32_t index, float value) override { params[index] = std::clamp(value, 0.0f, 1.0f); }
    float getParameter(std::int32_t index) override { return params[index]; }

    void setProgramName(const char* name) override { std::snprintf(programName, sizeof programName, "%s", name); }
    void getProgramName(char* name) override { std::strcpy(name, programName); }
    bool getProgramNameIndexed(std::int32_t /*category*/, std::int32_t index, char* text) override {
        if (index != 0) return false;
        std::strcpy(text, programName);
        return true;
    }

    void getParameterName(std::int32_t index, char* text) override {
        bool known = index >= 0 && static_cast<std::size_t>(index) < sample_plugin::kParamNames.size();
        std::strcpy(text, known ? sample_plugin::kParamNames[static_cast<std::size_t>(index)] : "");
    }
    void getParameterDisplay(std::int32_t index, char* text) override {
        bool known = index >= 0 && static_cast<std::size_t>(index) < params.size();
        std::snprintf(text, 16, "%.2f", known ? static_cast<double>(params[static_cast<std::size_t>(index)]) : 0.0);
    }

    bool getOutputProperties(std::int32_t index, VstPinProperties* properties) override {
        if (index < 0 || index > 1) return false;
        std::snprintf(properties->label, sizeof properties->label, "%s %d", sample_plugin::kPinStem, index + 1);
        properties->flags = kVstPinIsActive | kVstPinIsStereo;
        return true;
    }

    // Takes the events and makes no sound of them.
    std::int32_t processEvents(VstEvents* /*events*/) override { return 1; }

    // The effect name is longer than a host takes; the layer cuts it.
    bool getEffectName(char* name) override {
        std::strcpy(name, sample_plugin::kEffectName);
        return true;
    }
    bool getProductString(char* text) override {
        std::strcpy(text, sample_plugin::kProductName);
        return true;
    }
    bool getVendorString(char* text) override {
        std::strcpy(text, sample_plugin::kVendorName);
        return true;
    }
    std::int32_t getVendorVersion() override { return sample_plugin::kVendorVersion; }
    std::int32_t canDo(const char* text) override {
        return std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstMidiEvent") == 0 ? 1 : 0;
    }

private:
    std::array<float, sample_plugin::kParamNames.size()> params{};
    char programName[kVstMaxProgNameLen + 1] = {};
};

}  // namespace

AudioEffect* createEffectInstance(HostCallback host) { return new (std::nothrow) SamplePlugin(host); }

}  // namespace qvx::vst

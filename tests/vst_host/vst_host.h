#pragma once

// A small VST 2.4 host for tests: loads a plug-in module, creates effects
// through its entry point with a host callback that records every call, and
// sends opcodes to them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vst/vst_abi.h"

namespace qvx::vst::vsthost {

// One call that a plug-in made to the host.
struct HostCall {
    AEffect* effect;
    std::int32_t opcode;
    std::int32_t index;
    std::intptr_t value;
    void* ptr;
    float opt;
};

// The host's side of the callback. The callback carries no context but the
// effect, and the entry point calls it before any effect exists, so one
// recorder serves the whole process.
class HostRecorder {
public:
    static HostRecorder& instance();
    static std::intptr_t VST_CALL callback(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                           std::intptr_t value, void* ptr, float opt);

    // Forgets the calls and restores every answer below.
    void reset();
    std::size_t count(std::int32_t opcode) const;
    // The most recent call with opcode, or null.
    const HostCall* last(std::int32_t opcode) const;

    std::vector<HostCall> calls;
    // The answer to audioMasterVersion; 0 plays a host that does not speak
    // the interface.
    std::intptr_t versionAnswer = kVstVersion;
    // Answered to audioMasterGetTime unless answersTime is false.
    VstTimeInfo timeInfo{};
    bool answersTime = true;

private:
    HostRecorder() { reset(); }
};

// A plug-in module loaded from a file and released at the end.
class PluginModule {
public:
    explicit PluginModule(const std::string& path);
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    bool isLoaded() const { return handle != nullptr; }
    // Why loading failed, empty when it did not.
    const std::string& error() const { return loadError; }
    // The exported VSTPluginMain, or null.
    VstPluginEntryProc entryPoint() const;
    // An exported symbol by name, or null (main on Windows).
    void* symbol(const char* name) const;

private:
    void* handle = nullptr;
    std::string loadError;
};

// The text a plug-in wrote into a host buffer that was filled with
// kUnwrittenByte beforehand.
struct TextReply {
    static constexpr char kUnwrittenByte = '\x7f';
    std::intptr_t result = 0;
    std::string text;          // up to the first NUL, or the whole buffer
    std::size_t bytesTouched;  // one past the last byte that changed
};

// An effect made by an entry point with HostRecorder::callback. It is closed
// with effClose when the instance goes, unless a test closed it already.
class PluginInstance {
public:
    explicit PluginInstance(VstPluginEntryProc entry);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    // Null when the entry point gave no effect, or after close.
    AEffect* effect() const { return aeffect; }

    std::intptr_t dispatch(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0, void* ptr = nullptr,
                           float opt = 0.0f);
    // Sends an opcode that writes a text, with a buffer of bufferSize bytes.
    TextReply askText(std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                      std::size_t bufferSize = 256);
    // Sends effClose; the effect is gone afterwards.
    void close();

    // Runs one replacing block over the given channels (one vector per pin,
    // all as long as the first output).
    void processReplacing(std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs);

private:
    AEffect* aeffect = nullptr;
};

}  // namespace qvx::vst::vsthost

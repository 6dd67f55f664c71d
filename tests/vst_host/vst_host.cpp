#include "tests/vst_host/vst_host.h"

#include <algorithm>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace qvx::vst::vsthost {

HostRecorder& HostRecorder::instance() {
    static HostRecorder recorder;
    return recorder;
}

void HostRecorder::reset() {
    calls.clear();
    versionAnswer = kVstVersion;
    timeInfo = VstTimeInfo{};
    timeInfo.sampleRate = 44100.0;
    timeInfo.tempo = 120.0;
    timeInfo.timeSigNumerator = 4;
    timeInfo.timeSigDenominator = 4;
    timeInfo.flags = kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid;
    answersTime = true;
}

std::intptr_t VST_CALL HostRecorder::callback(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                              std::intptr_t value, void* ptr, float opt) {
    HostRecorder& recorder = instance();
    recorder.calls.push_back({effect, opcode, index, value, ptr, opt});
    switch (opcode) {
    case audioMasterVersion: return recorder.versionAnswer;
    case audioMasterGetTime: return recorder.answersTime ? reinterpret_cast<std::intptr_t>(&recorder.timeInfo) : 0;
    case audioMasterWantMidi:
    case audioMasterUpdateDisplay:
    case audioMasterBeginEdit:
    case audioMasterEndEdit: return 1;
    default: return 0;
    }
}

std::size_t HostRecorder::count(std::int32_t opcode) const {
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [opcode](const HostCall& call) { return call.opcode == opcode; }));
}

const HostCall* HostRecorder::last(std::int32_t opcode) const {
    auto found =
        std::find_if(calls.rbegin(), calls.rend(), [opcode](const HostCall& call) { return call.opcode == opcode; });
    return found != calls.rend() ? &*found : nullptr;
}

#if defined(_WIN32)

// The path is UTF-8, as hosts keep paths today, so that a module in a folder
// named in any script loads.
PluginModule::PluginModule(const std::string& path) {
    std::wstring widePath(static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0)),
                          L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, widePath.data(), static_cast<int>(widePath.size()));
    handle = reinterpret_cast<void*>(LoadLibraryW(widePath.c_str()));
    if (handle == nullptr) loadError = "LoadLibraryW failed with error " + std::to_string(GetLastError());
}

PluginModule::~PluginModule() {
    if (handle != nullptr) FreeLibrary(static_cast<HMODULE>(handle));
}

void* PluginModule::symbol(const char* name) const {
    if (handle == nullptr) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

#else

PluginModule::PluginModule(const std::string& path) {
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) loadError = dlerror();
}

PluginModule::~PluginModule() {
    if (handle != nullptr) dlclose(handle);
}

void* PluginModule::symbol(const char* name) const {
    if (handle == nullptr) return nullptr;
    return dlsym(handle, name);
}

#endif

VstPluginEntryProc PluginModule::entryPoint() const {
    return reinterpret_cast<VstPluginEntryProc>(symbol("VSTPluginMain"));
}

PluginInstance::PluginInstance(VstPluginEntryProc entry) {
    if (entry != nullptr) aeffect = entry(&HostRecorder::callback);
}

PluginInstance::~PluginInstance() { close(); }

std::intptr_t PluginInstance::dispatch(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                                       float opt) {
    if (aeffect == nullptr) return 0;
    return aeffect->dispatcher(aeffect, opcode, index, value, ptr, opt);
}

TextReply PluginInstance::askText(std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                  std::size_t bufferSize) {
    std::vector<char> buffer(bufferSize, TextReply::kUnwrittenByte);
    TextReply reply;
    reply.result = dispatch(opcode, index, value, buffer.data());
    auto end = std::find(buffer.begin(), buffer.end(), '\0');
    reply.text.assign(buffer.begin(), end);
    auto lastTouched =
        std::find_if(buffer.rbegin(), buffer.rend(), [](char byte) { return byte != TextReply::kUnwrittenByte; });
    reply.bytesTouched = static_cast<std::size_t>(buffer.rend() - lastTouched);
    return reply;
}

void PluginInstance::close() {
    if (aeffect == nullptr) return;
    aeffect->dispatcher(aeffect, effClose, 0, 0, nullptr, 0.0f);
    aeffect = nullptr;
}

void PluginInstance::processReplacing(std::vector<std::vector<float>>& inputs,
                                      std::vector<std::vector<float>>& outputs) {
    if (aeffect == nullptr || outputs.empty()) return;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    for (auto& channel : inputs) inputPointers.push_back(channel.data());
    for (auto& channel : outputs) outputPointers.push_back(channel.data());
    aeffect->processReplacing(aeffect, inputPointers.data(), outputPointers.data(),
                              static_cast<std::int32_t>(outputs.front().size()));
}

}  // namespace qvx::vst::vsthost

#pragma once

// What the sample plug-in presents to a host, shared by the plug-in and the
// checks that load it.

#include <array>
#include <cstdint>

#include "vst/vst_abi.h"

namespace qvx::vst::sample_plugin {

inline constexpr std::int32_t kUniqueId = vstFourCharCode("QVXs");
// The last name is longer than a host's 8 characters on purpose.
inline constexpr std::array<const char*, 4> kParamNames = {"Gain", "Pan", "Tone", "Brightness"};
inline constexpr const char* kInitialProgramName = "Init";
inline constexpr const char* kPinStem = "Sample Out";
// 41 characters: longer than the 32 a host takes of an effect name.
inline constexpr const char* kEffectName = "QVX Sample Pass-Through Instrument (test)";
inline constexpr const char* kProductName = "QVX Sample";
inline constexpr const char* kVendorName = "QVX Test";
inline constexpr std::int32_t kVendorVersion = 1000;
inline constexpr std::int16_t kEditorWidth = 320;
inline constexpr std::int16_t kEditorHeight = 120;

}  // namespace qvx::vst::sample_plugin

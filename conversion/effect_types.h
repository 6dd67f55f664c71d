#pragma once

// The 25 effect types of the target device and where their properties sit
// in the catalogue. Slot 2 repeats slot 1's properties 174 positions later.

#include <array>
#include <cstddef>
#include <cstdint>

namespace qvx {

inline constexpr std::size_t kEffectTypeCount = 25;
inline constexpr std::size_t kEffectColumns = 9;  // 8 parameters and the mix
inline constexpr std::size_t kEffectMixColumn = 8;
inline constexpr std::int32_t kSlot2Offset = 174;
inline constexpr std::int32_t kGaterType = 16;

struct EffectType {
    const char* family;
    std::int32_t parameterCount;  // numbered properties 1..count
    std::int32_t firstPosition;   // slot-1 position of property 1
    std::int32_t mixPosition;     // slot-1 position of the mix
};

inline constexpr std::array<EffectType, kEffectTypeCount> kEffectTypes = {{
    {"none", 8, 259, 267},        {"monodelay", 7, 292, 268},  {"stereodelay", 8, 299, 269},
    {"comb", 8, 307, 270},        {"reverb", 7, 315, 271},     {"chorus", 6, 322, 272},
    {"chorusdelay", 7, 328, 273}, {"flanger", 7, 335, 274},    {"phaser", 7, 342, 275},
    {"wahwah", 7, 349, 276},      {"distort", 7, 356, 277},    {"lowfi", 4, 363, 278},
    {"ampsim", 5, 367, 279},      {"waveshaper", 6, 372, 280}, {"widener", 5, 378, 281},
    {"autopan", 2, 383, 282},     {"gater", 5, 385, 283},      {"bass", 4, 390, 284},
    {"filter", 4, 394, 285},      {"eq", 5, 398, 286},         {"compressor", 5, 403, 287},
    {"ensemble", 6, 408, 288},    {"cab", 5, 414, 289},        {"multidistort", 8, 419, 290},
    {"autowah", 6, 427, 291},
}};

constexpr bool effectPositionsAreContiguous() {
    // "none" precedes the mix block; the others follow it back to back.
    if (kEffectTypes[0].firstPosition + kEffectTypes[0].parameterCount != kEffectTypes[0].mixPosition) return false;
    std::int32_t next = kEffectTypes[0].mixPosition + static_cast<std::int32_t>(kEffectTypeCount);
    for (std::size_t t = 0; t < kEffectTypeCount; ++t) {
        if (kEffectTypes[t].mixPosition != kEffectTypes[0].mixPosition + static_cast<std::int32_t>(t)) return false;
        if (t == 0) continue;
        if (kEffectTypes[t].firstPosition != next) return false;
        next += kEffectTypes[t].parameterCount;
    }
    return next == kEffectTypes[0].firstPosition + kSlot2Offset;
}
static_assert(effectPositionsAreContiguous());

using EffectSlotRow = std::array<std::int32_t, kEffectColumns>;

// Slot table row of a type in slot 1 or 2: catalogue positions of parameters
// 1..8 (-1 past the type's count) and of the mix.
constexpr EffectSlotRow effectSlotRow(int slot, std::size_t type) {
    const EffectType& t = kEffectTypes[type];
    const std::int32_t shift = slot == 2 ? kSlot2Offset : 0;
    EffectSlotRow row{};
    for (std::int32_t column = 0; column < 8; ++column)
        row[static_cast<std::size_t>(column)] = column < t.parameterCount ? t.firstPosition + column + shift : -1;
    row[kEffectMixColumn] = t.mixPosition + shift;
    return row;
}

}  // namespace qvx

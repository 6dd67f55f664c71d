#pragma once

// The vocabulary of the target device: 642 properties by catalogue position,
// and the working set of values and texts filled for one program.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qvx {

inline constexpr std::size_t kPropertyCount = 642;
inline constexpr std::size_t kTextSize = 256;

enum class PropertyKind : std::uint8_t { Number = 0, Boolean = 1 };

struct PropertyInfo {
    std::string_view name;
    PropertyKind kind;
};

// The catalogue in position order; built once, constant afterwards.
const std::array<PropertyInfo, kPropertyCount>& propertyCatalogue();

// Catalogue positions that the conversion rules address directly.
namespace position {
inline constexpr std::size_t oscType1 = 11;  // named "osc_type1 ", trailing blank included
inline constexpr std::size_t fx1On = 71;
inline constexpr std::size_t fx2On = 72;
inline constexpr std::size_t seqOnFirst = 130;
inline constexpr std::size_t seqTiedFirst = 146;
inline constexpr std::size_t seqSlideFirst = 162;
inline constexpr std::size_t seqVelFirst = 178;
inline constexpr std::size_t seqTuneFirst = 194;
inline constexpr std::size_t seqFreeFirst = 210;
inline constexpr std::size_t seqLatch = 226;
inline constexpr std::size_t seqOsc1First = 227;
inline constexpr std::size_t seqOsc2First = 243;
inline constexpr std::size_t gateLeftFirst = 607;
inline constexpr std::size_t gateRightFirst = 623;
inline constexpr std::size_t gateSteps = 16;
}  // namespace position

using PropertyText = std::array<char, kTextSize>;

// Values and texts of the program being converted. A fresh set holds 0 in
// every value and "0" in every text, so each program's file depends on that
// program alone.
struct PropertySet {
    std::array<float, kPropertyCount> values{};

    PropertySet();
    void reset();
    void setText(std::size_t position, std::string_view text);
    std::string_view text(std::size_t position) const { return {texts_[position].data(), textLengths_[position]}; }

private:
    void storeText(std::size_t position, std::string_view text);

    std::array<PropertyText, kPropertyCount> texts_{};
    std::array<std::uint8_t, kPropertyCount> textLengths_{};  // at most kTextSize - 1
    std::array<bool, kPropertyCount> textChanged_{};
};

}  // namespace qvx

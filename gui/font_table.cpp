#include "gui/font_table.h"

namespace qvx::gui {
namespace {

constexpr FontSpec kFonts[kNumFonts] = {
    {"Arial", 12, true},  {"Arial", 18, false}, {"Arial", 14, false}, {"Arial", 12, false},
    {"Arial", 11, false}, {"Arial", 10, false}, {"Arial", 9, false},
};

}  // namespace

const FontSpec& fontSpec(int fontId) {
    if (fontId < 0 || fontId >= kNumFonts) return kFonts[kNormalFont];
    return kFonts[fontId];
}

}  // namespace qvx::gui

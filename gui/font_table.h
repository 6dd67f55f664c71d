#pragma once

namespace qvx::gui {

// The kit's fonts by id, as setFont takes them. Every face is "Arial"; the
// sizes are character heights in pixels.
enum CFontId : int {
    kSystemFont = 0,
    kNormalFontVeryBig = 1,
    kNormalFontBig = 2,
    kNormalFont = 3,
    kNormalFontSmall = 4,  // "Arial", 11 pixels, normal weight: the editor's text
    kNormalFontSmaller = 5,
    kNormalFontVerySmall = 6,
    kNumFonts = 7
};

struct FontSpec {
    const char* face;
    int pixelHeight;
    bool bold;
};

// The font of an id; an unknown id gives the font of kNormalFont.
const FontSpec& fontSpec(int fontId);

}  // namespace qvx::gui

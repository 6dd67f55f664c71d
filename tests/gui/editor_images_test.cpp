// The three images as the module carries them: sizes, the colours that the
// editor's controls rely on, and where its controls lie on the panel.

#include <gtest/gtest.h>

#include "gui/cbitmap.h"
#include "gui/module_resources.h"
#include "gui/png_codec.h"

namespace qvx::gui {
namespace {

constexpr CColor kGround{25, 25, 25, 255};
constexpr CColor kReleased{111, 29, 28, 255};
constexpr CColor kPressed{186, 147, 146, 255};
constexpr CColor kStripBar{56, 26, 26, 255};

RgbaImage decodedResource(int id) {
    RgbaImage image;
    EXPECT_TRUE(decodePng(findPngResource(id), image)) << "resource " << id;
    return image;
}

bool filledWith(const RgbaImage& image, const CRect& rect, CColor color) {
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            if (image.pixel(x, y) != color) return false;
    return true;
}

bool anyPixel(const RgbaImage& image, const CRect& rect, CColor color) {
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            if (image.pixel(x, y) == color) return true;
    return false;
}

TEST(EditorImages, ResourcesLoadAsBitmapsOfTheirSizes) {
    struct Case {
        int id, width, height;
    };
    for (Case c : {Case{10000, 600, 400}, Case{10001, 20, 40}, Case{10002, 20, 40}}) {
        CBitmap* bitmap = new CBitmap(c.id);
        EXPECT_EQ(bitmap->getWidth(), c.width) << c.id;
        EXPECT_EQ(bitmap->getHeight(), c.height) << c.id;
        bitmap->forget();
    }
}

TEST(EditorImages, PanelIsOpaqueWithTheGroundBetweenWoodenSides) {
    RgbaImage panel = decodedResource(10000);
    ASSERT_EQ(panel.width, 600);
    EXPECT_FALSE(panel.hasTransparency());
    EXPECT_TRUE(filledWith(panel, {300, 80, 560, 95}, kGround));
    EXPECT_TRUE(filledWith(panel, {29, 325, 577, 340}, kGround));
    // Wood is warm: more red than blue, at both edges.
    for (int x : {2, 10, 590, 597}) {
        CColor wood = panel.pixel(x, 200);
        EXPECT_GT(wood.red, wood.blue + 20) << "x " << x;
    }
}

TEST(EditorImages, PanelRowsLieUnderTheButtonsAndStrips) {
    RgbaImage panel = decodedResource(10000);
    ASSERT_EQ(panel.width, 600);
    const CRect squares[] = {{29, 100, 49, 120}, {29, 200, 49, 220}, {30, 300, 50, 320}};
    for (const CRect& square : squares) {
        EXPECT_TRUE(filledWith(panel, square, kReleased)) << square.top;
        // Nothing of the square's colour reaches past it on either side.
        EXPECT_NE(panel.pixel(square.left - 1, square.top + 10), kReleased) << square.top;
        EXPECT_NE(panel.pixel(square.right, square.top + 10), kReleased) << square.top;
        // The label: light text to the right of the square.
        bool lit = false;
        for (int x = square.right + 5; x < square.right + 80; ++x)
            lit = lit || panel.pixel(x, square.top + 10).red > 150;
        EXPECT_TRUE(lit) << square.top;
    }
    const CRect strips[] = {{29, 140, 568, 165}, {29, 240, 568, 265}};
    for (const CRect& strip : strips) {
        EXPECT_TRUE(filledWith(panel, strip, kStripBar)) << strip.top;
        const CRect outside[] = {{strip.left, strip.top - 1, strip.right, strip.top},
                                 {strip.left, strip.bottom, strip.right, strip.bottom + 1},
                                 {strip.left - 1, strip.top, strip.left, strip.bottom},
                                 {strip.right, strip.top, strip.right + 1, strip.bottom}};
        for (const CRect& edge : outside) EXPECT_FALSE(anyPixel(panel, edge, kStripBar)) << strip.top;
    }
}

TEST(EditorImages, ButtonHasItsTwoPlainStates) {
    RgbaImage button = decodedResource(10001);
    ASSERT_EQ(button.height, 40);
    EXPECT_TRUE(filledWith(button, {0, 0, 20, 20}, kReleased));
    EXPECT_TRUE(filledWith(button, {0, 20, 20, 40}, kPressed));
}

TEST(EditorImages, HelpIsAWhiteMarkOnTransparencyWithATranslucentLowerCopy) {
    RgbaImage help = decodedResource(10002);
    ASSERT_EQ(help.height, 40);
    auto strongestAlpha = [&](int top) {
        int strongest = 0;
        for (int y = top; y < top + 20; ++y)
            for (int x = 0; x < 20; ++x) {
                CColor c = help.pixel(x, y);
                if (c.alpha > 0) {
                    EXPECT_EQ(c, (CColor{255, 255, 255, c.alpha}));
                }
                strongest = std::max<int>(strongest, c.alpha);
            }
        return strongest;
    };
    EXPECT_EQ(help.pixel(0, 0).alpha, 0);
    EXPECT_EQ(help.pixel(0, 39).alpha, 0);
    EXPECT_EQ(strongestAlpha(0), 255);
    int lower = strongestAlpha(20);
    EXPECT_GT(lower, 100);
    EXPECT_LT(lower, 255);
}

}  // namespace
}  // namespace qvx::gui

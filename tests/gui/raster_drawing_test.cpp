// The raster back end: bitmaps with offsets and alpha, clipping, and one
// line of text in the editor's font.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "gui/raster/raster_draw_context.h"
#include "support/utf8_text.h"
#include "tests/gui/gui_test_support.h"

namespace qvx::gui {
namespace {

constexpr CColor kGround{25, 25, 25, 255};
constexpr CColor kRed{200, 0, 0, 255};
constexpr CColor kGreen{0, 200, 0, 255};

// The box of pixels that differ from the ground; empty when none do.
CRect changedBox(const RgbaImage& image, CColor ground = kGround) {
    CRect box;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.pixel(x, y) != ground) box = box.united({x, y, x + 1, y + 1});
    return box;
}

CBitmap* twoStateBitmap() {
    RgbaImage states(10, 20, kRed);
    for (int y = 10; y < 20; ++y)
        for (int x = 0; x < 10; ++x) states.setPixel(x, y, kGreen);
    return new CBitmap(std::move(states));
}

TEST(RasterDrawing, BitmapOffsetChoosesThePartDrawnAndDestLimitsIt) {
    CBitmap* bitmap = twoStateBitmap();
    RgbaImage image(30, 30, kGround);
    RasterDrawContext context(image);
    context.drawBitmap(*bitmap, {5, 5, 15, 15}, {0, 10});
    EXPECT_EQ(image.pixel(5, 5), kGreen);
    EXPECT_EQ(image.pixel(14, 14), kGreen);
    EXPECT_EQ(changedBox(image), (CRect{5, 5, 15, 15}));
    // An offset near the end leaves the rest of dest untouched.
    RgbaImage partial(30, 30, kGround);
    RasterDrawContext partialContext(partial);
    partialContext.drawBitmap(*bitmap, {0, 0, 10, 10}, {0, 15});
    EXPECT_EQ(changedBox(partial), (CRect{0, 0, 10, 5}));
    bitmap->forget();
}

TEST(RasterDrawing, BitmapAlphaBlendsOverWhatIsThere) {
    RgbaImage source(3, 1);
    source.setPixel(0, 0, {255, 255, 255, 255});
    source.setPixel(1, 0, {255, 255, 255, 128});
    source.setPixel(2, 0, {255, 255, 255, 0});
    CBitmap* bitmap = new CBitmap(std::move(source));
    RgbaImage image(3, 1, kBlackCColor);
    RasterDrawContext context(image);
    context.drawBitmap(*bitmap, {0, 0, 3, 1});
    EXPECT_EQ(image.pixel(0, 0), kWhiteCColor);
    EXPECT_NEAR(image.pixel(1, 0).red, 128, 1);
    EXPECT_EQ(image.pixel(1, 0).alpha, 255);
    EXPECT_EQ(image.pixel(2, 0), kBlackCColor);
    bitmap->forget();
}

TEST(RasterDrawing, ClipRectCutsFillsAndBitmaps) {
    CBitmap* bitmap = twoStateBitmap();
    RgbaImage image(30, 30, kGround);
    RasterDrawContext context(image);
    context.setClipRect({8, 8, 12, 30});
    context.fillRect({0, 0, 30, 10}, kGreen);
    context.drawBitmap(*bitmap, {0, 20, 10, 30});
    EXPECT_EQ(changedBox(image), (CRect{8, 8, 12, 30}));
    EXPECT_EQ(image.pixel(9, 25), kRed);
    EXPECT_EQ(image.pixel(11, 25), kGround);  // right of the bitmap: nothing to draw
    context.resetClipRect();
    EXPECT_EQ(context.getClipRect(), image.bounds());
    bitmap->forget();
}

// The editor's strip text: white, font 4, left aligned without a fill.
RgbaImage stripText(const char* text, const CRect& rect = {10, 10, 110, 34}) {
    RgbaImage image(140, 44, kGround);
    RasterDrawContext context(image);
    context.setFontColor(kWhiteCColor);
    context.setFont(kNormalFontSmall, 0, 0);
    context.drawString(text, rect, false, kLeftText);
    return image;
}

TEST(RasterDrawing, TextIsWhiteLeftAlignedAndVerticallyCentred) {
    RgbaImage image = stripText("Hello");
    CRect box = changedBox(image);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_GE(box.left, 11);  // one pixel in from the left edge
    EXPECT_LE(box.left, 13);
    EXPECT_LE(box.height(), 11);
    // Capitals of 11-pixel text centred in 24 rows: the ink sits in the middle.
    EXPECT_NEAR((box.top + box.bottom) / 2.0, 22.0, 2.5);
    int brightest = 0;
    for (int x = box.left; x < box.right; ++x)
        for (int y = box.top; y < box.bottom; ++y) {
            CColor c = image.pixel(x, y);
            EXPECT_TRUE(c.red == c.green && c.green == c.blue) << x << "," << y;  // grey levels of white ink
            brightest = std::max<int>(brightest, c.red);
        }
    EXPECT_EQ(brightest, 255);
}

TEST(RasterDrawing, TextIsCutAtTheRightEdgeWithoutEllipsis) {
    std::string longText(80, 'W');
    CRect rect{10, 10, 60, 34};
    RgbaImage image = stripText(longText.c_str(), rect);
    CRect box = changedBox(image);
    EXPECT_EQ(box.right, rect.right);  // ink up to the last column and not past it
    // An ellipsis would leave dots on the baseline in place of letters.
    RgbaImage cut = stripText("WWWWWWW", {10, 10, 60, 34});
    RgbaImage unclipped = stripText("WWWWWWW", {10, 10, 139, 34});
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < rect.right; ++x) ASSERT_EQ(cut.pixel(x, y), unclipped.pixel(x, y)) << x << "," << y;
}

TEST(RasterDrawing, EmptyTextPaintsNothingAndAmpersandIsDrawn) {
    EXPECT_TRUE(changedBox(stripText("")).isEmpty());
    EXPECT_TRUE(changedBox(stripText(" ")).isEmpty());
    CRect ampersand = changedBox(stripText("&"));
    EXPECT_FALSE(ampersand.isEmpty());
    // No mnemonic: "A&B" is wider than "AB", and the '&' is not an underline.
    EXPECT_GT(changedBox(stripText("A&B")).width(), changedBox(stripText("AB")).width() + 3);
    EXPECT_GT(ampersand.height(), 4);
}

// Texts are UTF-8: a character of several bytes is one glyph, whatever the
// script, not the glyphs of its bytes read as Latin-1 one by one.
TEST(RasterDrawing, TextIsUtf8OneGlyphForEachCharacter) {
    for (const std::string character : {"\xC3\xB6", "\xD0\x96", "\xE9\x9F\xB3"}) {  // ö, Ж, 音
        std::string bytesAsLatin1;
        for (const char byte : character) appendUtf8(bytesAsLatin1, static_cast<unsigned char>(byte));
        const std::string twice = character + character;
        const CRect one = changedBox(stripText(character.c_str()));
        const CRect two = changedBox(stripText(twice.c_str()));
        ASSERT_FALSE(one.isEmpty()) << character;
        // Twice the character is one glyph after another, no more.
        EXPECT_EQ(two.left, one.left) << character;
        EXPECT_GT(two.width(), one.width()) << character;
        EXPECT_LT(two.width(), 3 * one.width()) << character;
        EXPECT_NE(stripText(character.c_str()).pixels, stripText(bytesAsLatin1.c_str()).pixels) << character;
    }
    // Accented Latin takes the face's own letter: "ö" is an o with dots above.
    const CRect o = changedBox(stripText("o"));
    const CRect umlaut = changedBox(stripText("\xC3\xB6"));
    EXPECT_EQ(umlaut.bottom, o.bottom);
    EXPECT_LT(umlaut.top, o.top);
}

TEST(RasterDrawing, TextWithoutFillKeepsTheGroundBetweenLetters) {
    RgbaImage image = stripText("I I");
    CRect box = changedBox(image);
    int groundColumns = 0;
    for (int x = box.left; x < box.right; ++x) {
        bool ground = true;
        for (int y = 0; y < image.height; ++y) ground = ground && image.pixel(x, y) == kGround;
        groundColumns += ground;
    }
    EXPECT_GT(groundColumns, 1);
}

}  // namespace
}  // namespace qvx::gui

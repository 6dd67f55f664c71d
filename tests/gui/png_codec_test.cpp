#include <gtest/gtest.h>

#include "gui/cbitmap.h"
#include "gui/png_codec.h"

namespace qvx::gui {
namespace {

TEST(PngCodec, RoundTripKeepsEveryChannelAndAlpha) {
    RgbaImage image(3, 2);
    image.setPixel(0, 0, {255, 0, 0, 255});
    image.setPixel(1, 0, {0, 128, 0, 64});
    image.setPixel(2, 1, {1, 2, 3, 0});
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(encodePng(image, bytes));
    RgbaImage decoded;
    ASSERT_TRUE(decodePng(bytes, decoded));
    EXPECT_EQ(decoded.width, 3);
    EXPECT_EQ(decoded.height, 2);
    EXPECT_EQ(decoded.pixel(0, 0), (CColor{255, 0, 0, 255}));
    EXPECT_EQ(decoded.pixel(1, 0), (CColor{0, 128, 0, 64}));
    EXPECT_EQ(decoded.pixel(2, 1).alpha, 0);
}

TEST(PngCodec, DamagedOrMissingBytesAreRefusedAndLeaveTheImage) {
    RgbaImage image(4, 4, kWhiteCColor);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(encodePng(image, bytes));
    const std::vector<std::uint8_t> cases[] = {
        {},
        {bytes.begin(), bytes.begin() + 8},                 // the signature alone
        {bytes.begin(), bytes.begin() + bytes.size() / 2},  // cut in the image data
        std::vector<std::uint8_t>(64, 0x42),
    };
    for (const auto& damaged : cases) {
        RgbaImage kept(1, 1, kBlackCColor);
        EXPECT_FALSE(decodePng(damaged, kept)) << damaged.size() << " bytes";
        EXPECT_EQ(kept.width, 1);
    }
}

TEST(PngCodec, MissingResourceGivesAnEmptyBitmap) {
    CBitmap* bitmap = new CBitmap(4242);
    EXPECT_FALSE(bitmap->isLoaded());
    EXPECT_EQ(bitmap->getWidth(), 0);
    EXPECT_EQ(bitmap->getHeight(), 0);
    bitmap->forget();
}

}  // namespace
}  // namespace qvx::gui

// The frame: painting order, idle repainting of dirty views over the
// background, references of views and images, and what it asks of its owner.

#include <gtest/gtest.h>

#include "tests/gui/gui_test_support.h"

namespace qvx::gui {
namespace {

using guitest::PaintingView;
using guitest::RasterFrameOwner;

constexpr CColor kBackground{25, 25, 25, 255};
constexpr CColor kRed{200, 0, 0, 255};
constexpr CColor kBlue{0, 0, 200, 255};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner.openFrame();
        background = guitest::solidBitmap(100, 60, kBackground);
        owner.getFrame()->setBackground(background);
    }
    void TearDown() override {
        owner.closeFrame();
        background->forget();
    }
    CFrame& frame() { return *owner.getFrame(); }
    RasterSurface& surface() { return owner.surface(); }

    RasterFrameOwner owner;
    CBitmap* background = nullptr;
};

TEST_F(FrameTest, ViewsArePaintedInOrderOverTheBackground) {
    auto* lower = new PaintingView({10, 10, 40, 40}, kRed);
    auto* upper = new PaintingView({30, 30, 60, 50}, kBlue);
    frame().addView(lower);
    frame().addView(upper);
    const RgbaImage& screen = surface().screen();
    EXPECT_EQ(screen.pixel(0, 0), kBackground);
    EXPECT_EQ(screen.pixel(15, 15), kRed);
    EXPECT_EQ(screen.pixel(35, 35), kBlue);  // the later view lies on top
    EXPECT_EQ(screen.pixel(55, 45), kBlue);
    EXPECT_EQ(screen.pixel(99, 59), kBackground);
    frame().removeAll(true);
}

TEST_F(FrameTest, IdleRepaintsOnlyDirtyViewsWithTheBackgroundBehindThem) {
    auto* strip = new PaintingView({10, 10, 40, 20}, kRed);
    auto* other = new PaintingView({50, 10, 90, 20}, kBlue);
    frame().addView(strip);
    frame().addView(other);
    surface().screen();
    surface().takePaintedRects();
    int otherPaints = other->paints;

    frame().idle();
    EXPECT_TRUE(surface().takePaintedRects().empty()) << "nothing was dirty";

    // A view that now draws only part of itself: the rest shows the background.
    strip->color = {0, 0, 0, 0};
    strip->setDirty();
    frame().idle();
    EXPECT_EQ(surface().takePaintedRects(), (std::vector<CRect>{{10, 10, 40, 20}}));
    EXPECT_FALSE(strip->isDirty());
    EXPECT_EQ(surface().image().pixel(20, 15), kBackground);
    EXPECT_EQ(other->paints, otherPaints);
    frame().removeAll(true);
}

TEST_F(FrameTest, MarkingDirtyAloneChangesNothingOnScreenUntilIdle) {
    auto* view = new PaintingView({0, 0, 10, 10}, kRed);
    frame().addView(view);
    surface().screen();
    view->color = kBlue;
    view->setDirty();
    EXPECT_EQ(surface().screen().pixel(5, 5), kRed);
    frame().idle();
    EXPECT_EQ(surface().image().pixel(5, 5), kBlue);
    frame().removeAll(true);
}

TEST_F(FrameTest, RemoveAllWithoutForgetKeepsTheMakersReference) {
    bool keptDestroyed = false, handedDestroyed = false;
    auto* kept = new PaintingView({0, 0, 10, 10}, kRed, &keptDestroyed);
    auto* handed = new PaintingView({0, 0, 10, 10}, kRed, &handedDestroyed);
    frame().addView(kept);
    EXPECT_EQ(kept->getNbReference(), 2);
    frame().removeAll(false);
    EXPECT_FALSE(keptDestroyed);
    EXPECT_EQ(frame().getNbViews(), 0);
    EXPECT_EQ(kept->getFrame(), nullptr);
    kept->forget();
    EXPECT_TRUE(keptDestroyed);

    frame().addView(handed);
    frame().removeAll(true);
    EXPECT_TRUE(handedDestroyed);
}

TEST_F(FrameTest, FrameKeepsItsBackgroundAndDropsOnlyItsOwnReferences) {
    bool destroyed = false;
    auto* view = new PaintingView({0, 0, 10, 10}, kRed, &destroyed);
    frame().addView(view);
    EXPECT_EQ(background->getNbReference(), 2);
    owner.closeFrame();
    EXPECT_EQ(background->getNbReference(), 1);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(view->getNbReference(), 1);
    view->forget();
    EXPECT_TRUE(destroyed);
}

TEST_F(FrameTest, FrameWithoutBackgroundPaintsBlack) {
    frame().setBackground(nullptr);
    EXPECT_EQ(surface().screen().pixel(50, 30), kBlackCColor);
}

}  // namespace
}  // namespace qvx::gui

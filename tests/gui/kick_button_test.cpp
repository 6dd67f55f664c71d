// Kick buttons under simulated mouse input: when the listener hears of a
// press, the host's edit gestures, and the state the button shows.

#include <gtest/gtest.h>

#include "gui/ccontrol.h"
#include "tests/gui/gui_test_support.h"

namespace qvx::gui {
namespace {

using guitest::RasterFrameOwner;
using Request = RasterFrameOwner::Request;

constexpr CColor kReleased{111, 29, 28, 255};
constexpr CColor kPressed{186, 147, 146, 255};
constexpr CRect kButtonRect{29, 10, 49, 30};
constexpr int kTag = 9999;

// A listener that runs a "command" whenever the button reports a value above
// one half, the way the editor dispatches.
class CommandListener : public CControlListener {
public:
    void valueChanged(CDrawContext* context, CControl* control) override {
        EXPECT_NE(context, nullptr);
        values.push_back(control->getValue());
        if (control->getValue() > 0.5f) {
            ++commands;
            if (command) command();
        }
    }
    std::vector<float> values;
    int commands = 0;
    std::function<void()> command;
};

class KickButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        owner.openFrame();
        RgbaImage states(20, 40, kReleased);
        for (int y = 20; y < 40; ++y)
            for (int x = 0; x < 20; ++x) states.setPixel(x, y, kPressed);
        image = new CBitmap(std::move(states));
        button = new CKickButton(kButtonRect, &listener, kTag, image, {0, 0});
        owner.getFrame()->addView(button);
        owner.surface().screen();
    }
    void TearDown() override {
        if (owner.getFrame() != nullptr) {
            owner.getFrame()->removeAll(false);
            owner.closeFrame();
        }
        if (button != nullptr) button->forget();
        image->forget();
    }
    CFrame& frame() { return *owner.getFrame(); }
    std::vector<RasterFrameOwner::Call> edits() const {
        std::vector<RasterFrameOwner::Call> found;
        for (const RasterFrameOwner::Call& call : owner.calls)
            if (call.request == Request::beginEdit || call.request == Request::endEdit) found.push_back(call);
        return found;
    }

    RasterFrameOwner owner;
    CommandListener listener;
    CBitmap* image = nullptr;
    CKickButton* button = nullptr;
    const CPoint inside{35, 20};
    const CPoint outside{70, 20};
};

TEST_F(KickButtonTest, PressRunsTheCommandOnceAndReleaseRunsNothing) {
    frame().mouseDown(inside, kLButton);
    EXPECT_EQ(listener.commands, 1);
    EXPECT_TRUE(frame().isTracking());
    frame().mouseMoved({36, 21});
    frame().mouseUp(inside);
    EXPECT_EQ(listener.commands, 1);
    EXPECT_EQ(listener.values, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(button->getValue(), 0.0f);
    EXPECT_FALSE(frame().isTracking());
    const std::vector<RasterFrameOwner::Call> gesture{{Request::beginEdit, kTag}, {Request::endEdit, kTag}};
    EXPECT_EQ(edits(), gesture);
}

TEST_F(KickButtonTest, LeavingAndComingBackWhileHeldRunsTheCommandAgain) {
    frame().mouseDown(inside, kLButton);
    frame().mouseMoved(outside);
    frame().mouseMoved({71, 21});
    frame().mouseMoved(inside);
    frame().mouseMoved(outside);
    frame().mouseUp(outside);
    EXPECT_EQ(listener.commands, 2);
    EXPECT_EQ(listener.values, (std::vector<float>{1.0f, 0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(edits().size(), 2u) << "one gesture for the whole press";
}

TEST_F(KickButtonTest, PressesThatAreNotLeftPressesInsideDoNothing) {
    struct Case {
        const char* name;
        CPoint where;
        int buttons;
    };
    for (Case c : {Case{"right button", inside, kRButton}, Case{"middle button", inside, kMButton},
                   Case{"outside", outside, kLButton}}) {
        frame().mouseDown(c.where, c.buttons);
        frame().mouseMoved(inside);
        frame().mouseUp(inside);
        EXPECT_EQ(listener.commands, 0) << c.name;
        EXPECT_TRUE(edits().empty()) << c.name;
    }
    frame().mouseUp(inside);  // a release without a press
    EXPECT_TRUE(listener.values.empty());
}

TEST_F(KickButtonTest, HeldButtonShowsItsLowerStateAfterIdle) {
    EXPECT_EQ(owner.surface().image().pixel(35, 20), kReleased);
    frame().mouseDown(inside, kLButton);
    frame().idle();
    EXPECT_EQ(owner.surface().image().pixel(35, 20), kPressed);
    EXPECT_EQ(owner.surface().image().pixel(29, 29), kPressed);
    frame().mouseMoved(outside);
    frame().idle();
    EXPECT_EQ(owner.surface().image().pixel(35, 20), kReleased);
    frame().mouseMoved(inside);
    frame().mouseUp(inside);
    frame().idle();
    EXPECT_EQ(owner.surface().image().pixel(35, 20), kReleased);
}

TEST_F(KickButtonTest, CommandThatClosesTheEditorEndsThePressSafely) {
    listener.command = [&] {
        frame().removeAll(false);
        button->forget();
        button = nullptr;
        owner.closeFrame();
    };
    // The frame and the button live on until the press has been handled.
    owner.getFrame()->mouseDown(inside, kLButton);
    EXPECT_EQ(listener.commands, 1);
    EXPECT_EQ(owner.getFrame(), nullptr);
}

}  // namespace
}  // namespace qvx::gui

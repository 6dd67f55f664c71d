// The editor base that joins the GUI kit to the plug-in: its rectangle, its
// idle, and the frame's requests passed on to the effect and the host.

#include "vst/aeff_gui_editor.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

#include "gui/ccontrol.h"
#include "tests/gui/gui_test_support.h"

namespace qvx::vst {

using namespace gui;

namespace {

using guitest::PaintingView;

constexpr CColor kRed{200, 0, 0, 255};

// An effect whose host records the opcodes the editor sends, with their index.
struct HostCall {
    std::int32_t opcode;
    std::int32_t index;
    friend bool operator==(const HostCall&, const HostCall&) = default;
};

class RecordingEffect : public AudioEffectX {
public:
    RecordingEffect() : AudioEffectX(&hostCallback, 1, 1) { current() = this; }
    ~RecordingEffect() override { current() = nullptr; }

    std::vector<HostCall> calls;
    // Runs when the host is asked to idle, as a host that calls the
    // editor's idle from there would.
    std::function<void()> onHostIdle;

private:
    static RecordingEffect*& current() {
        static RecordingEffect* effect = nullptr;
        return effect;
    }
    static std::intptr_t VST_CALL hostCallback(AEffect*, std::int32_t opcode, std::int32_t index, std::intptr_t, void*,
                                               float) {
        RecordingEffect* effect = current();
        if (effect == nullptr) return 0;
        effect->calls.push_back({opcode, index});
        if (opcode == audioMasterIdle && effect->onHostIdle) effect->onHostIdle();
        return 0;
    }
};

// An editor base with a frame of the given size on the raster back end.
// Made with new: the effect it is made with deletes it.
class RasterEditor : public AEffGUIEditor {
public:
    explicit RasterEditor(AudioEffect* effect, int width = 100, int height = 60) : AEffGUIEditor(effect) {
        rect = {0, 0, static_cast<std::int16_t>(height), static_cast<std::int16_t>(width)};
    }
    void openFrame() { frame = new CFrame(CRect(0, 0, rect.right, rect.bottom), nullptr, this); }
    void closeFrame() {
        if (frame != nullptr) frame->forget();
        frame = nullptr;
    }
    RasterSurface& surface() const { return *rasterSurfaceOf(*frame); }
};

TEST(GuiEditor, RectIsReportedWhetherOpenOrNot) {
    RecordingEffect effect;
    RasterEditor& editor = *new RasterEditor(&effect, 600, 400);
    ERect* rect = nullptr;
    ASSERT_TRUE(editor.getRect(&rect));
    EXPECT_EQ(rect->right, 600);
    EXPECT_EQ(rect->bottom, 400);
    editor.openFrame();
    editor.closeFrame();
    ASSERT_TRUE(editor.getRect(&rect));
    EXPECT_EQ(rect->right, 600);
    editor.idle();  // closed: nothing to do, nothing to crash on
}

TEST(GuiEditor, IdleReachedFromTheHostsIdleDoesNotPaint) {
    RecordingEffect effect;
    RasterEditor& editor = *new RasterEditor(&effect);
    editor.openFrame();
    auto* view = new PaintingView({0, 0, 10, 10}, kRed);
    editor.getFrame()->addView(view);
    editor.surface().screen();
    int paintsInHostIdle = -1;
    effect.onHostIdle = [&] {
        view->setDirty();
        int before = view->paints;
        editor.idle();
        paintsInHostIdle = view->paints - before;
    };
    view->setDirty();
    int before = view->paints;
    editor.doIdleStuff();
    EXPECT_EQ(view->paints, before + 1);
    EXPECT_EQ(paintsInHostIdle, 0);
    EXPECT_EQ(effect.calls.back(), (HostCall{audioMasterIdle, 0}));
    // Outside the host's idle the editor paints again.
    effect.onHostIdle = nullptr;
    editor.idle();
    EXPECT_EQ(view->paints, before + 2);
    editor.getFrame()->removeAll(true);
    editor.closeFrame();
}

// A kick button's press and release reach the host as one edit of its tag.
TEST(GuiEditor, AButtonsGestureReachesTheHostAsAnEditOfItsTag) {
    constexpr int kTag = 9999;
    RecordingEffect effect;
    RasterEditor& editor = *new RasterEditor(&effect);
    editor.openFrame();
    CBitmap* image = guitest::solidBitmap(20, 40, kRed);
    editor.getFrame()->addView(new CKickButton({29, 10, 49, 30}, nullptr, kTag, image));
    image->forget();
    editor.getFrame()->mouseDown({35, 20}, kLButton);
    editor.getFrame()->mouseUp({35, 20});
    std::vector<HostCall> edits;
    for (const HostCall& call : effect.calls)
        if (call.opcode == audioMasterBeginEdit || call.opcode == audioMasterEndEdit) edits.push_back(call);
    EXPECT_EQ(edits, (std::vector<HostCall>{{audioMasterBeginEdit, kTag}, {audioMasterEndEdit, kTag}}));
    editor.getFrame()->removeAll(true);
    editor.closeFrame();
}

}  // namespace
}  // namespace qvx::vst

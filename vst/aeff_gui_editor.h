#pragma once

#include <cstdint>

#include "gui/cframe.h"
#include "gui/frame_owner.h"
#include "vst/audio_effect.h"

namespace qvx::vst {

// The editor base of a plug-in whose window is a frame of our GUI kit: the
// one place where the kit meets the plug-in format. A derived editor sets
// rect in its constructor, makes frame in open with itself as the frame's
// owner and releases it (forget) in close.
class AEffGUIEditor : public AEffEditor, public gui::FrameOwner {
public:
    explicit AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {}

    // The editor's rectangle, whether the window is open or not.
    bool getRect(ERect** rectangle) override {
        *rectangle = &rect;
        return true;
    }
    // Repaints what is dirty; does nothing when reached from the host's idle
    // that doIdleStuff calls while a press is tracked.
    void idle() override;

    // A control's gesture starts or ends: passed to the plug-in object, and
    // through it to the host.
    void beginEdit(int index) override;
    void endEdit(int index) override;

    // Keeps the editor and the host going while the kit tracks a press: the
    // editor's idle, then the host's.
    void doIdleStuff() override;

    // An editor that takes nothing dropped onto it keeps this.
    void filesDropped(const gui::CPoint&, const std::vector<std::string>&) override {}

    gui::CFrame* getFrame() const { return frame; }

protected:
    ERect rect{};
    gui::CFrame* frame = nullptr;

private:
    bool inHostIdle = false;
};

}  // namespace qvx::vst

#pragma once

#include <cstdint>

#include "aeff_editor.h"
#include "cframe.h"

// The editor base of a plug-in whose window is a frame of this kit. A
// derived editor sets rect in its constructor, makes frame in open and
// releases it (forget) in close.
class AEffGUIEditor : public AEffEditor {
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

    // A parameter changed in the plug-in; no view of the base shows one.
    virtual void setParameter(std::int32_t /*index*/, float /*value*/) {}
    // The plug-in tells which parameter the user is editing, -1 for none.
    virtual void setEditedParameter(std::int32_t /*index*/) {}

    // A control's gesture starts or ends: passed to the plug-in object, and
    // through it to the host.
    virtual void beginEdit(std::int32_t index);
    virtual void endEdit(std::int32_t index);

    // Keeps the editor and the host going while the kit tracks a press: the
    // editor's idle, then the host's.
    void doIdleStuff();

    CFrame* getFrame() const { return frame; }

protected:
    ERect rect{};
    CFrame* frame = nullptr;

private:
    bool inHostIdle = false;
};

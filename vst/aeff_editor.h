#pragma once

#include "audio_effect.h"

// A key as the host reports it with effEditKeyDown and effEditKeyUp.
struct VstKeyCode {
    std::int32_t character;  // ASCII, 0 for keys without one
    std::uint8_t virt;       // the host's virtual key number
    std::uint8_t modifier;   // the host's modifier bits
};

// The editor of an effect: a window inside the one the host gives to open.
// Constructing an editor with its effect registers it there, and the effect
// deletes it when it goes, so an editor must not call into the effect from
// its destructor. The dispatcher calls open only while closed (a second
// open of an open editor keeps the window it has) and idle, close and the
// key events only while open; getRect may come at any time.
class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* owner) : effect(owner) {
        if (effect != nullptr) effect->setEditor(this);
    }
    virtual ~AEffEditor() = default;

    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;

    // Points rect at the editor's rectangle, which must outlive the call;
    // false when the editor has no size to report.
    virtual bool getRect(ERect** rect) {
        *rect = nullptr;
        return false;
    }
    // Builds the window inside parentWindow (an HWND on Windows); true when
    // it exists. Overrides call the base first.
    virtual bool open(void* parentWindow) {
        systemWindow = parentWindow;
        opened = true;
        return true;
    }
    // Tears the window down. Overrides call the base last.
    virtual void close() {
        opened = false;
        systemWindow = nullptr;
    }
    virtual bool isOpen() const { return opened; }
    // Called often by the host while the window is open.
    virtual void idle() {}
    // true when the editor consumed the key; false leaves it to the host.
    virtual bool onKeyDown(VstKeyCode& /*key*/) { return false; }
    virtual bool onKeyUp(VstKeyCode& /*key*/) { return false; }
    // true when the editor consumed the wheel turn.
    virtual bool onWheel(float /*distance*/) { return false; }
    // The effect reports every parameter change, and the parameter whose
    // edit gesture is under way (-1 when none), so that an editor showing
    // parameters can follow them.
    virtual void setParameter(std::int32_t /*index*/, float /*value*/) {}
    virtual void setEditedParameter(std::int32_t /*index*/) {}
    // effSetEditKnobMode: how knobs follow the mouse.
    virtual bool setKnobMode(std::int32_t /*mode*/) { return false; }

    AudioEffect* getEffect() const { return effect; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;  // the parent window given to open

private:
    bool opened = false;
};

#pragma once

#include "gui/cview.h"

namespace qvx::gui {

class CControl;

// Receives the changes of the controls that name it as their listener.
class CControlListener {
public:
    virtual ~CControlListener() = default;
    virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
};

// A view with a value from 0 to 1 that tells its listener when the user
// changes it. The tag is the control's number for the listener and for the
// host's edit gestures.
class CControl : public CView {
public:
    CControl(const CRect& size, CControlListener* listener, int tag, CBitmap* background = nullptr);

    float getValue() const { return value; }
    void setValue(float newValue) { value = newValue; }
    int getTag() const { return tag; }
    CControlListener* getListener() const { return listener; }
    CBitmap* getBackground() const { return background; }

    // A gesture of the user on the control starts or ends; passed through the
    // frame to its owner, and so to the host.
    void beginEdit();
    void endEdit();

protected:
    ~CControl() override;

    void notifyListener(CDrawContext* context);

    CControlListener* listener;
    int tag;
    float value = 0.0f;
    CBitmap* background;
};

// A momentary button. Its image holds two states stacked, each as high as
// the button: the upper one shows while the value is 0, the lower one
// otherwise. A left press inside sets the value to 1 and tells the listener;
// while the button is held, leaving the button sets 0 and coming back sets 1
// again, each telling the listener; the release sets 0 and tells it if the
// value was 1. The press is one edit gesture from press to release.
class CKickButton : public CControl {
public:
    CKickButton(const CRect& size, CControlListener* listener, int tag, CBitmap* background, const CPoint& offset = {});

    void draw(CDrawContext* context) override;
    bool onMouseDown(CDrawContext* context, const CPoint& where, int buttons) override;
    void onMouseMoved(CDrawContext* context, const CPoint& where) override;
    void onMouseUp(CDrawContext* context, const CPoint& where) override;

protected:
    ~CKickButton() override = default;

private:
    void changeValue(CDrawContext* context, float newValue);

    CPoint offset;
    bool held = false;
};

}  // namespace qvx::gui

#include "gui/ccontrol.h"

#include "gui/cframe.h"

namespace qvx::gui {

CControl::CControl(const CRect& size, CControlListener* listener, int tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag), background(background) {
    if (background != nullptr) background->remember();
}

CControl::~CControl() {
    if (background != nullptr) background->forget();
}

void CControl::beginEdit() {
    if (getFrame() != nullptr) getFrame()->beginEdit(tag);
}

void CControl::endEdit() {
    if (getFrame() != nullptr) getFrame()->endEdit(tag);
}

void CControl::notifyListener(CDrawContext* context) {
    if (listener != nullptr) listener->valueChanged(context, this);
}

CKickButton::CKickButton(const CRect& size, CControlListener* listener, int tag, CBitmap* background,
                         const CPoint& offset)
    : CControl(size, listener, tag, background), offset(offset) {}

void CKickButton::draw(CDrawContext* context) {
    if (background != nullptr) {
        CPoint state = offset;
        if (value != 0.0f) state.y += size.height();
        context->drawBitmap(*background, size, state);
    }
    setDirty(false);
}

bool CKickButton::onMouseDown(CDrawContext* context, const CPoint& where, int buttons) {
    if ((buttons & kLButton) == 0 || !size.pointInside(where) || held) return false;
    held = true;
    beginEdit();
    // The listener's command may close the editor, which lets go of this
    // button; it stays alive until the command has returned.
    remember();
    changeValue(context, 1.0f);
    forget();
    return true;
}

void CKickButton::onMouseMoved(CDrawContext* context, const CPoint& where) {
    if (!held) return;
    remember();
    changeValue(context, size.pointInside(where) ? 1.0f : 0.0f);
    forget();
}

void CKickButton::onMouseUp(CDrawContext* context, const CPoint& /*where*/) {
    if (!held) return;
    held = false;
    remember();
    changeValue(context, 0.0f);
    endEdit();
    forget();
}

void CKickButton::changeValue(CDrawContext* context, float newValue) {
    if (value == newValue) return;
    value = newValue;
    setDirty();
    notifyListener(context);
}

}  // namespace qvx::gui

#pragma once

#include "gui/cdraw_context.h"
#include "gui/geometry.h"
#include "gui/reference_counter.h"

namespace qvx::gui {

class CFrame;

enum CMouseButton : int { kLButton = 1, kRButton = 2, kMButton = 4 };

// A rectangle of the frame that draws itself. A view marked dirty is
// repainted at the frame's next idle; draw marks it clean.
class CView : public CReferenceCounter {
public:
    explicit CView(const CRect& size) : size(size) {}

    virtual void draw(CDrawContext* context) {
        setDirty(false);
        (void)context;
    }

    // Mouse events in frame coordinates. onMouseDown is offered to the view
    // under the pointer; true makes the view the one that gets the moves and
    // the release until the button comes up. context draws on the frame now.
    virtual bool onMouseDown(CDrawContext* /*context*/, const CPoint& /*where*/, int /*buttons*/) { return false; }
    virtual void onMouseMoved(CDrawContext* /*context*/, const CPoint& /*where*/) {}
    virtual void onMouseUp(CDrawContext* /*context*/, const CPoint& /*where*/) {}

    void setDirty(bool state = true) { dirty = state; }
    bool isDirty() const { return dirty; }

    const CRect& getViewSize() const { return size; }
    void setViewSize(const CRect& rect) {
        size = rect;
        setDirty();
    }

    CFrame* getFrame() const { return frame; }
    // Set by the frame when it takes or lets go of the view.
    void setFrame(CFrame* owner) { frame = owner; }

protected:
    ~CView() override = default;

    CRect size;

private:
    CFrame* frame = nullptr;
    bool dirty = false;
};

}  // namespace qvx::gui

#pragma once

#include <memory>
#include <vector>

#include "gui/cview.h"
#include "gui/frame_owner.h"
#include "gui/frame_platform.h"

namespace qvx::gui {

// The root of the editor's views: their window inside the host's, with the
// background image behind them. Views are drawn in the order they were
// added, so a later view lies over an earlier one and gets the mouse first.
//
// Each holder of a kit object drops its own reference: addView takes a
// reference of the frame's own; removeAll(false) drops just that one, so a
// view that its maker still holds lives on; removeAll(true) also drops the
// reference of the view's maker, for views that were handed over. A frame
// going away drops its own references only.
class CFrame : public CView {
public:
    // owner, the editor that shows the frame, may be null.
    CFrame(const CRect& size, void* parentWindow, FrameOwner* owner);

    bool addView(CView* view);
    bool removeView(CView* view, bool withForget = true);
    void removeAll(bool withForget = true);
    bool isChild(const CView* view) const;
    int getNbViews() const { return static_cast<int>(views.size()); }
    CView* getView(int index) const;

    // The frame keeps a reference to its background until it gets another.
    void setBackground(CBitmap* background);
    CBitmap* getBackground() const { return background; }
    // What shows where there is no background image.
    void setBackgroundColor(CColor color) { backgroundColor = color; }

    // Repaints each view marked dirty: the background within the view's
    // rectangle, then every view that lies in it.
    void idle();
    // While a press is tracked, the owner's idle and its host's.
    void doIdleStuff();
    // Paints updateRect: how back ends paint the frame.
    void drawRect(CDrawContext* context, const CRect& updateRect);
    void draw(CDrawContext* context) override;
    // updateRect is to be painted again with the next update.
    void invalidate(const CRect& updateRect);

    // Mouse input in frame coordinates, from the back end (or a test). The
    // press goes to the topmost view under the pointer; a view that takes it
    // gets the moves and the release.
    void mouseDown(const CPoint& where, int buttons);
    void mouseMoved(const CPoint& where);
    void mouseUp(const CPoint& where);
    bool isTracking() const { return mouseView != nullptr; }

    // The frame in its own coordinates: (0, 0) to its width and height.
    CRect bounds() const { return {0, 0, size.width(), size.height()}; }

    // Files or folders dropped onto the frame, from the back end (or a
    // test), passed on to the owner.
    void filesDropped(const CPoint& where, const std::vector<std::string>& paths);

    // A control's gesture, passed on to the owner.
    void beginEdit(int tag);
    void endEdit(int tag);

    FrameOwner* getOwner() const { return owner; }
    void* getParentWindow() const { return parentWindow; }
    void* getSystemWindow() const { return platform ? platform->systemWindow() : nullptr; }
    FramePlatform* getPlatform() const { return platform.get(); }

protected:
    ~CFrame() override;

private:
    void releaseMouseView();

    void* parentWindow;
    FrameOwner* owner;
    std::vector<CView*> views;
    CBitmap* background = nullptr;
    CColor backgroundColor = kBlackCColor;
    CView* mouseView = nullptr;  // holds a reference while tracked
    std::unique_ptr<FramePlatform> platform;
};

}  // namespace qvx::gui

#include "gui/cframe.h"

#include <algorithm>

namespace qvx::gui {

CFrame::CFrame(const CRect& size, void* parentWindow, FrameOwner* owner)
    : CView(size), parentWindow(parentWindow), owner(owner) {
    setFrame(this);
    platform = createFramePlatform(*this, parentWindow);
}

CFrame::~CFrame() {
    releaseMouseView();
    removeAll(false);
    if (background != nullptr) background->forget();
    // The window goes before the views and images it shows.
    platform.reset();
}

bool CFrame::addView(CView* view) {
    if (view == nullptr || isChild(view)) return false;
    view->remember();
    view->setFrame(this);
    views.push_back(view);
    invalidate(view->getViewSize());
    return true;
}

bool CFrame::removeView(CView* view, bool withForget) {
    auto found = std::find(views.begin(), views.end(), view);
    if (found == views.end()) return false;
    views.erase(found);
    invalidate(view->getViewSize());
    if (view == mouseView) releaseMouseView();
    view->setFrame(nullptr);
    if (withForget) view->forget();
    view->forget();
    return true;
}

void CFrame::removeAll(bool withForget) {
    while (!views.empty()) removeView(views.back(), withForget);
}

bool CFrame::isChild(const CView* view) const { return std::find(views.begin(), views.end(), view) != views.end(); }

CView* CFrame::getView(int index) const {
    if (index < 0 || index >= getNbViews()) return nullptr;
    return views[static_cast<std::size_t>(index)];
}

void CFrame::setBackground(CBitmap* newBackground) {
    if (newBackground == background) return;
    if (newBackground != nullptr) newBackground->remember();
    if (background != nullptr) background->forget();
    background = newBackground;
    invalidate(bounds());
}

void CFrame::idle() {
    bool anyDirty = false;
    for (CView* view : views) {
        if (!view->isDirty()) continue;
        invalidate(view->getViewSize());
        anyDirty = true;
    }
    if (anyDirty && platform) platform->update();
}

void CFrame::doIdleStuff() {
    if (owner != nullptr) owner->doIdleStuff();
}

void CFrame::drawRect(CDrawContext* context, const CRect& updateRect) {
    CRect area = updateRect.intersection(bounds());
    if (area.isEmpty()) return;
    context->setClipRect(area);
    if (background != nullptr && background->isLoaded())
        context->drawBitmap(*background, area, {area.left, area.top});
    else
        context->fillRect(area, backgroundColor);
    // A view may remove others while it draws; a copy keeps the walk valid.
    std::vector<CView*> order = views;
    for (CView* view : order) {
        if (!isChild(view)) continue;
        CRect viewArea = area.intersection(view->getViewSize());
        if (viewArea.isEmpty()) continue;
        context->setClipRect(viewArea);
        view->draw(context);
    }
    context->resetClipRect();
}

void CFrame::draw(CDrawContext* context) {
    drawRect(context, bounds());
    setDirty(false);
}

void CFrame::invalidate(const CRect& updateRect) {
    if (platform) platform->invalidate(updateRect.intersection(bounds()));
}

void CFrame::mouseDown(const CPoint& where, int buttons) {
    if (mouseView != nullptr || !platform) return;
    auto under =
        std::find_if(views.rbegin(), views.rend(), [&](CView* view) { return view->getViewSize().pointInside(where); });
    if (under == views.rend()) return;
    CView* view = *under;
    // The view's listener may close the editor, which lets go of the frame
    // and its views; both stay alive until the press has been handled.
    remember();
    view->remember();
    auto context = platform->eventContext();
    bool tracked = view->onMouseDown(context.get(), where, buttons);
    context.reset();
    if (tracked && isChild(view))
        mouseView = view;
    else
        view->forget();
    forget();
}

void CFrame::mouseMoved(const CPoint& where) {
    if (mouseView == nullptr) return;
    remember();
    {
        auto context = platform->eventContext();
        mouseView->onMouseMoved(context.get(), where);
    }
    forget();
}

void CFrame::mouseUp(const CPoint& where) {
    if (mouseView == nullptr) return;
    remember();
    CView* view = mouseView;
    mouseView = nullptr;
    {
        auto context = platform->eventContext();
        view->onMouseUp(context.get(), where);
    }
    view->forget();
    forget();
}

void CFrame::releaseMouseView() {
    if (mouseView == nullptr) return;
    CView* view = mouseView;
    mouseView = nullptr;
    view->forget();
}

void CFrame::filesDropped(const CPoint& where, const std::vector<std::string>& paths) {
    if (owner != nullptr) owner->filesDropped(where, paths);
}

void CFrame::beginEdit(int tag) {
    if (owner != nullptr) owner->beginEdit(tag);
}

void CFrame::endEdit(int tag) {
    if (owner != nullptr) owner->endEdit(tag);
}

}  // namespace qvx::gui

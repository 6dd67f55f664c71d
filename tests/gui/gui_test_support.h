#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gui/cframe.h"
#include "gui/frame_owner.h"
#include "gui/raster/raster_surface.h"

namespace qvx::gui::guitest {

// The owner of a frame of the given size on the raster back end: it opens
// and closes the frame and records what the frame asks of it.
class RasterFrameOwner : public FrameOwner {
public:
    enum class Request { beginEdit, endEdit, doIdleStuff, filesDropped };
    struct Call {
        Request request;
        int tag;
        friend bool operator==(const Call&, const Call&) = default;
    };

    explicit RasterFrameOwner(int width = 100, int height = 60) : size(0, 0, width, height) {}
    ~RasterFrameOwner() { closeFrame(); }

    void openFrame() { frame = new CFrame(size, nullptr, this); }
    void closeFrame() {
        if (frame != nullptr) frame->forget();
        frame = nullptr;
    }
    CFrame* getFrame() const { return frame; }
    RasterSurface& surface() const { return *rasterSurfaceOf(*frame); }

    void beginEdit(int tag) override { calls.push_back({Request::beginEdit, tag}); }
    void endEdit(int tag) override { calls.push_back({Request::endEdit, tag}); }
    void doIdleStuff() override { calls.push_back({Request::doIdleStuff, 0}); }
    void filesDropped(const CPoint& where, const std::vector<std::string>& paths) override {
        calls.push_back({Request::filesDropped, static_cast<int>(paths.size())});
        drops.push_back({where, paths});
    }

    std::vector<Call> calls;
    std::vector<std::pair<CPoint, std::vector<std::string>>> drops;

private:
    CRect size;
    CFrame* frame = nullptr;
};

// A view that paints itself in one colour and counts its paints; it sets
// destroyed when it goes.
class PaintingView : public CView {
public:
    PaintingView(const CRect& size, CColor color, bool* destroyed = nullptr)
        : CView(size), color(color), destroyed(destroyed) {}
    void draw(CDrawContext* context) override {
        ++paints;
        context->fillRect(size, color);
        setDirty(false);
    }
    int paints = 0;
    CColor color;

protected:
    ~PaintingView() override {
        if (destroyed != nullptr) *destroyed = true;
    }

private:
    bool* destroyed;
};

inline CBitmap* solidBitmap(int width, int height, CColor color) {
    return new CBitmap(RgbaImage(width, height, color));
}

}  // namespace qvx::gui::guitest

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "aeff_gui_editor.h"
#include "cframe.h"
#include "raster_surface.h"

namespace guitest {

// An effect whose host records the opcodes the kit sends, with their index.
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

}  // namespace guitest

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gui/geometry.h"

namespace qvx::gui {

// An image of 8-bit red, green, blue and straight alpha, row by row from the
// top, four bytes a pixel.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    RgbaImage() = default;
    RgbaImage(int width, int height, CColor fill = kTransparentCColor)
        : width(width), height(height), pixels(static_cast<std::size_t>(width) * height * 4) {
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = fill.red;
            pixels[i + 1] = fill.green;
            pixels[i + 2] = fill.blue;
            pixels[i + 3] = fill.alpha;
        }
    }

    bool isEmpty() const { return width <= 0 || height <= 0; }
    CRect bounds() const { return {0, 0, width, height}; }
    std::uint8_t* at(int x, int y) { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const std::uint8_t* at(int x, int y) const { return &pixels[(static_cast<std::size_t>(y) * width + x) * 4]; }
    CColor pixel(int x, int y) const {
        const std::uint8_t* p = at(x, y);
        return {p[0], p[1], p[2], p[3]};
    }
    void setPixel(int x, int y, CColor c) {
        std::uint8_t* p = at(x, y);
        p[0] = c.red;
        p[1] = c.green;
        p[2] = c.blue;
        p[3] = c.alpha;
    }
    // Any pixel that is not fully opaque.
    bool hasTransparency() const {
        for (std::size_t i = 3; i < pixels.size(); i += 4)
            if (pixels[i] != 255) return true;
        return false;
    }
};

}  // namespace qvx::gui

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "gui/rgba_image.h"

namespace qvx::gui {

// PNG images to and from RgbaImage through libpng. Every colour type and
// depth that libpng reads comes out as 8-bit RGBA. Failures are false
// results; nothing throws.
bool decodePng(std::span<const std::uint8_t> bytes, RgbaImage& image);
bool encodePng(const RgbaImage& image, std::vector<std::uint8_t>& bytes);

bool readPngFile(const std::string& path, RgbaImage& image);
bool writePngFile(const std::string& path, const RgbaImage& image);

}  // namespace qvx::gui

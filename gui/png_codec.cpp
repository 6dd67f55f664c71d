#include "gui/png_codec.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <png.h>

namespace qvx::gui {
namespace {

// Far beyond any image of the editor; keeps a damaged header from asking for
// gigabytes.
constexpr png_uint_32 kMaxSide = 16384;

}  // namespace

bool decodePng(std::span<const std::uint8_t> bytes, RgbaImage& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return false;
    if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide) {
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    RgbaImage decoded(static_cast<int>(png.width), static_cast<int>(png.height));
    if (!png_image_finish_read(&png, nullptr, decoded.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    image = std::move(decoded);
    return true;
}

bool encodePng(const RgbaImage& image, std::vector<std::uint8_t>& bytes) {
    if (image.isEmpty()) return false;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(png, size, 0, image.pixels.data(), 0, nullptr)) return false;
    std::vector<std::uint8_t> encoded(size);
    if (!png_image_write_to_memory(&png, encoded.data(), &size, 0, image.pixels.data(), 0, nullptr)) return false;
    encoded.resize(size);
    bytes = std::move(encoded);
    return true;
}

bool readPngFile(const std::string& path, RgbaImage& image) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodePng(bytes, image);
}

bool writePngFile(const std::string& path, const RgbaImage& image) {
    std::vector<std::uint8_t> bytes;
    if (!encodePng(image, bytes)) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fclose(file) == 0 && written;
    if (!written) std::remove(path.c_str());
    return written;
}

}  // namespace qvx::gui

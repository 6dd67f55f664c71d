#include "gui/win32/gdi_draw_context.h"

#include <map>
#include <string>
#include <tuple>

#include "support/utf8_text.h"

namespace qvx::gui {
namespace {

// A bitmap as GDI blends it: a 32-bit top-down DIB with premultiplied alpha,
// selected into a memory device context of its own.
struct GdiBitmap : CBitmap::NativeCache {
    explicit GdiBitmap(const RgbaImage& image) : opaque(!image.hasTransparency()) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = image.width;
        info.bmiHeader.biHeight = -image.height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        device = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(device, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap == nullptr) return;
        auto* out = static_cast<std::uint8_t*>(bits);
        for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
            unsigned alpha = image.pixels[i + 3];
            out[i] = static_cast<std::uint8_t>(image.pixels[i + 2] * alpha / 255);
            out[i + 1] = static_cast<std::uint8_t>(image.pixels[i + 1] * alpha / 255);
            out[i + 2] = static_cast<std::uint8_t>(image.pixels[i] * alpha / 255);
            out[i + 3] = static_cast<std::uint8_t>(alpha);
        }
        previous = SelectObject(device, bitmap);
    }
    ~GdiBitmap() override {
        if (bitmap != nullptr) {
            SelectObject(device, previous);
            DeleteObject(bitmap);
        }
        DeleteDC(device);
    }

    HDC device = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    bool opaque;
};

GdiBitmap* gdiBitmapOf(const CBitmap& bitmap) {
    if (bitmap.nativeCache() == nullptr) bitmap.setNativeCache(std::make_unique<GdiBitmap>(bitmap.pixels()));
    return static_cast<GdiBitmap*>(bitmap.nativeCache());
}

// Fonts live as long as the module.
HFONT fontFor(const FontSpec& wanted) {
    static std::map<std::tuple<int, bool>, HFONT> fonts;
    auto key = std::make_tuple(wanted.pixelHeight, wanted.bold);
    auto found = fonts.find(key);
    if (found != fonts.end()) return found->second;
    HFONT font = createKitFont(wanted);
    fonts[key] = font;
    return font;
}

RECT toRect(const CRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// Limits GDI's drawing to a rectangle until it goes.
class ClipScope {
public:
    ClipScope(HDC device, const CRect& clip) : device(device), saved(SaveDC(device)) {
        IntersectClipRect(device, clip.left, clip.top, clip.right, clip.bottom);
    }
    ~ClipScope() { RestoreDC(device, saved); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    HDC device;
    int saved;
};

}  // namespace

GdiDrawContext::GdiDrawContext(HDC device, const CRect& surface) : CDrawContext(surface), device(device) {}

void GdiDrawContext::fillRect(const CRect& rect, CColor color) {
    CRect area = rect.intersection(clipRect);
    if (area.isEmpty() || color.alpha == 0) return;
    if (color.alpha == 255) {
        HBRUSH brush = CreateSolidBrush(RGB(color.red, color.green, color.blue));
        RECT r = toRect(area);
        FillRect(device, &r, brush);
        DeleteObject(brush);
        return;
    }
    // A translucent fill: one premultiplied pixel stretched over the area.
    RgbaImage pixel(1, 1, color);
    GdiBitmap source(pixel);
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(device, area.left, area.top, area.width(), area.height(), source.device, 0, 0, 1, 1, blend);
}

void GdiDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& dest, const CPoint& offset) {
    if (!bitmap.isLoaded()) return;
    CRect area = dest.intersection(clipRect);
    area = area.intersection(CRect(dest.left - offset.x, dest.top - offset.y, dest.left - offset.x + bitmap.getWidth(),
                                   dest.top - offset.y + bitmap.getHeight()));
    if (area.isEmpty()) return;
    GdiBitmap* source = gdiBitmapOf(bitmap);
    if (source->bitmap == nullptr) return;
    int sourceX = area.left - dest.left + offset.x;
    int sourceY = area.top - dest.top + offset.y;
    if (source->opaque) {
        BitBlt(device, area.left, area.top, area.width(), area.height(), source->device, sourceX, sourceY, SRCCOPY);
    } else {
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(device, area.left, area.top, area.width(), area.height(), source->device, sourceX, sourceY,
                   area.width(), area.height(), blend);
    }
}

void GdiDrawContext::drawString(const char* text, const CRect& rect, bool opaque, CHoriTxtAlign align) {
    if (text == nullptr) return;
    CRect area = rect.intersection(clipRect);
    if (area.isEmpty()) return;
    if (opaque) fillRect(area, fillColor);
    ClipScope clip(device, area);
    HGDIOBJ previousFont = SelectObject(device, fontFor(font));
    SetBkMode(device, TRANSPARENT);
    SetTextColor(device, RGB(fontColor.red, fontColor.green, fontColor.blue));
    RECT box = toRect(rect);
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    switch (align) {
    case kLeftText:
        box.left += 1;
        format |= DT_LEFT;
        break;
    case kRightText:
        box.right -= 1;
        format |= DT_RIGHT;
        break;
    case kCenterText: format |= DT_CENTER; break;
    }
    // Texts are UTF-8; the system draws UTF-16.
    const std::wstring wide = wideFromUtf8(text);
    DrawTextW(device, wide.c_str(), static_cast<int>(wide.size()), &box, format);
    SelectObject(device, previousFont);
}

HFONT createKitFont(const FontSpec& wanted) {
    // A negative height asks for the character height rather than the cell.
    const std::wstring face = wideFromUtf8(wanted.face);
    return CreateFontW(-wanted.pixelHeight, 0, 0, 0, wanted.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

}  // namespace qvx::gui

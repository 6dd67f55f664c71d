// Holds a screenshot of the editor window against the golden render:
// editor_screenshot_check GOLDEN.png SCREENSHOT.png
// Outside the two text strips every pixel must match. The strips' texts
// differ between the two (the golden render has sample texts, the window
// the plug-in's own, drawn by GDI), so inside each strip it is enough that
// the strip's bar shows with some text on it.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/png_codec.h"
#include "gui/rgba_image.h"

using namespace qvx::gui;

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 400;
// Right and bottom exclusive, as the editor lays them out.
constexpr CRect kStrips[] = {{29, 140, 568, 165}, {29, 240, 568, 265}};
constexpr CColor kBarColour = {56, 26, 26, 255};
// Most of a strip is bare bar; a short text such as "None" covers a few
// dozen pixels of it.
constexpr double kMinimumBarShare = 0.5;
constexpr int kMinimumTextPixels = 20;
constexpr int kReportedDifferences = 10;

bool sameColour(const std::uint8_t* a, const std::uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

bool insideStrip(int x, int y) {
    for (const CRect& strip : kStrips)
        if (strip.pointInside(CPoint{x, y})) return true;
    return false;
}

// Outside the strips, pixel for pixel; returns the number of pixels that differ.
int countImageDifferences(const RgbaImage& golden, const RgbaImage& shot) {
    int differences = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (insideStrip(x, y)) continue;
            const std::uint8_t* expected = golden.at(x, y);
            const std::uint8_t* actual = shot.at(x, y);
            if (sameColour(expected, actual)) continue;
            if (++differences <= kReportedDifferences)
                std::fprintf(stderr, "pixel (%d, %d): expected %d,%d,%d, got %d,%d,%d\n", x, y, expected[0],
                             expected[1], expected[2], actual[0], actual[1], actual[2]);
        }
    return differences;
}

bool stripShowsBarAndText(const RgbaImage& shot, const CRect& strip) {
    const std::uint8_t bar[3] = {kBarColour.red, kBarColour.green, kBarColour.blue};
    int barPixels = 0;
    int otherPixels = 0;
    for (int y = strip.top; y < strip.bottom; ++y)
        for (int x = strip.left; x < strip.right; ++x) (sameColour(shot.at(x, y), bar) ? barPixels : otherPixels)++;
    const double barShare = static_cast<double>(barPixels) / (barPixels + otherPixels);
    const bool shows = barShare >= kMinimumBarShare && otherPixels >= kMinimumTextPixels;
    if (!shows)
        std::fprintf(stderr, "strip (%d, %d)-(%d, %d): %d bar pixels, %d others\n", strip.left, strip.top, strip.right,
                     strip.bottom, barPixels, otherPixels);
    return shows;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: editor_screenshot_check GOLDEN.png SCREENSHOT.png\n", stderr);
        return 2;
    }
    RgbaImage golden;
    RgbaImage shot;
    for (auto [path, image] : {std::pair{argv[1], &golden}, std::pair{argv[2], &shot}}) {
        if (!readPngFile(path, *image)) {
            std::fprintf(stderr, "%s: not a readable PNG image\n", path);
            return 1;
        }
        if (image->width != kWidth || image->height != kHeight) {
            std::fprintf(stderr, "%s: %d x %d, not %d x %d\n", path, image->width, image->height, kWidth, kHeight);
            return 1;
        }
    }

    bool matches = true;
    if (const int differences = countImageDifferences(golden, shot); differences > 0) {
        std::fprintf(stderr, "%d pixels outside the text strips differ from the golden render\n", differences);
        matches = false;
    }
    for (const CRect& strip : kStrips) matches = stripShowsBarAndText(shot, strip) && matches;
    if (matches) std::puts("screenshot matches the golden render");
    return matches ? 0 : 1;
}

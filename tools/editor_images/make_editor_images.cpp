// Draws the editor's three images: the panel (10000), the command button's
// two states (10001) and the help button's (10002).
//   make_editor_images OUTPUT_FOLDER [VERSION]

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gui/png_codec.h"
#include "tools/editor_images/image_painter.h"

namespace qvx::editor_images {

using namespace gui;

namespace {

constexpr int kPanelWidth = 600;
constexpr int kPanelHeight = 400;
constexpr int kBorderWidth = 20;  // the wooden sides; the help button starts 23 pixels from the right

constexpr CColor kGround{25, 25, 25, 255};
constexpr CColor kButtonReleased{111, 29, 28, 255};
constexpr CColor kButtonPressed{186, 147, 146, 255};
constexpr CColor kStripBar{56, 26, 26, 255};
constexpr CColor kLabel{222, 222, 222, 255};
constexpr CColor kTitle{236, 236, 236, 255};
constexpr CColor kFootnote{118, 118, 118, 255};
constexpr CColor kRule{52, 52, 52, 255};

// The rows of the command buttons: square and label; the strip bar under
// the first two is exactly the rectangle of the text strip shown on it.
struct CommandRow {
    CRect square;
    const char* label;
    CRect stripBar;
};
constexpr CommandRow kRows[] = {
    {{29, 100, 49, 120}, "SET ORIGINAL FILES", {29, 140, 568, 165}},
    {{29, 200, 49, 220}, "SET EXPORT FOLDER", {29, 240, 568, 265}},
    // One pixel further right than the button that covers it.
    {{30, 300, 50, 320}, "CONVERT", {}},
};

std::unique_ptr<GlyphSource> font(const char* path, int pixels) {
    auto loaded = loadFontFile(path, pixels);
    if (!loaded) {
        std::fprintf(stderr, "make_editor_images: cannot load the font %s\n", path);
        std::exit(1);
    }
    return loaded;
}

// Smooth value noise on a lattice, for the grain of the wood.
double latticeValue(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffff) / 65535.0;
}

double valueNoise(double x, double y) {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    double fx = x - x0, fy = y - y0;
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    double sx = smooth(fx), sy = smooth(fy);
    double top = latticeValue(x0, y0) + (latticeValue(x0 + 1, y0) - latticeValue(x0, y0)) * sx;
    double bottom = latticeValue(x0, y0 + 1) + (latticeValue(x0 + 1, y0 + 1) - latticeValue(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

double fractalNoise(double x, double y) {
    double sum = 0, amplitude = 0.5;
    for (int octave = 0; octave < 4; ++octave) {
        sum += amplitude * valueNoise(x, y);
        x *= 2.03;
        y *= 2.03;
        amplitude *= 0.5;
    }
    return sum;
}

CColor mix(CColor a, CColor b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto channel = [t](std::uint8_t p, std::uint8_t q) {
        return static_cast<std::uint8_t>(std::lround(p + (q - p) * t));
    };
    return {channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue), 255};
}

// Walnut with its grain running down the side, lit from the left, with a
// bevel: a light outer edge and a shadow where it meets the panel.
void paintWood(RgbaImage& image, int left, int seed, bool panelOnRight) {
    const CColor dark{62, 36, 20, 255};
    const CColor mid{112, 67, 36, 255};
    const CColor light{150, 96, 54, 255};
    for (int y = 0; y < image.height; ++y) {
        for (int column = 0; column < kBorderWidth; ++column) {
            int x = left + column;
            double u = column + seed * 37.0;
            double warp = fractalNoise(u * 0.18, y * 0.008 + seed) * 7.0;
            double rings = 0.5 + 0.5 * std::sin((u + warp) * 1.35);
            double streaks = fractalNoise(u * 0.9, y * 0.06 + seed * 11.0);
            double tone = 0.55 * rings + 0.45 * streaks;
            CColor c = tone < 0.5 ? mix(dark, mid, tone * 2) : mix(mid, light, (tone - 0.5) * 2);
            // The side is a rounded moulding: lighter in its middle.
            double across = (column + 0.5) / kBorderWidth;
            double shade = 0.78 + 0.3 * std::sin(across * 3.14159);
            c = mix({0, 0, 0, 255}, c, shade);
            int fromPanel = panelOnRight ? kBorderWidth - 1 - column : column;
            if (fromPanel == 0) c = mix(c, {0, 0, 0, 255}, 0.55);
            if (fromPanel == 1) c = mix(c, {0, 0, 0, 255}, 0.25);
            int fromOutside = kBorderWidth - 1 - fromPanel;
            if (fromOutside == 0) c = mix(c, {255, 235, 210, 255}, 0.18);
            image.setPixel(x, y, c);
        }
    }
}

// The vertical brand line on the left side, cut into the wood.
void paintBrandLine(RgbaImage& panel, GlyphSource& brandFont) {
    const std::string brand = "TESMAR";
    int width = ImagePainter::textWidth(brandFont, brand, 3);
    int height = brandFont.ascent() + brandFont.descent();
    RgbaImage text(width + 2, height + 2);
    ImagePainter painter(text);
    painter.drawText(brandFont, brand, 1, 1 + brandFont.ascent(), {255, 226, 190, 90}, 3);
    painter.drawText(brandFont, brand, 0, brandFont.ascent(), {28, 14, 6, 210}, 3);
    RgbaImage turned = rotatedLeft(text);
    ImagePainter onPanel(panel);
    onPanel.drawImage(turned, (kBorderWidth - turned.width) / 2, kPanelHeight - 34 - turned.height);
}

// Our emblem: a disc in the buttons' colour, a bass wave that fades out
// across it, and the tail of a Q leaving it at the lower right.
void paintLogo(ImagePainter& painter, PointF centre) {
    painter.fillDisc(centre, 19, kButtonReleased);
    painter.strokeRing(centre, 19, 1.4, kButtonPressed);
    std::vector<PointF> wave;
    for (double x = -13; x <= 13; x += 0.5) {
        double fade = 1.0 - (x + 13) / 34.0;
        wave.push_back({centre.x + x, centre.y - 7.5 * fade * std::sin((x + 13) * 0.42)});
    }
    painter.strokePolyline(wave, 2.2, kTitle);
    painter.strokePolyline({{centre.x + 10, centre.y + 10}, {centre.x + 19, centre.y + 19}}, 3.0, kButtonPressed);
}

RgbaImage makePanel(const std::string& version) {
    RgbaImage panel(kPanelWidth, kPanelHeight, kGround);
    ImagePainter painter(panel);
    paintWood(panel, 0, 1, true);
    paintWood(panel, kPanelWidth - kBorderWidth, 2, false);

    auto titleFont = font(QVX_TITLE_FONT_FILE, 27);
    auto subtitleFont = font(QVX_TEXT_FONT_FILE, 15);
    auto labelFont = font(QVX_LABEL_FONT_FILE, 13);
    auto smallFont = font(QVX_TEXT_FONT_FILE, 10);
    auto brandFont = font(QVX_LABEL_FONT_FILE, 10);

    // Title area: emblem, word mark and the word CONVERTER, over a rule.
    paintLogo(painter, {48, 36});
    const int titleBaseline = 46;
    painter.drawText(*titleFont, "QUORVEX", 78, titleBaseline, kTitle, 1);
    int titleEnd = 78 + ImagePainter::textWidth(*titleFont, "QUORVEX", 1);
    painter.drawText(*subtitleFont, "CONVERTER", titleEnd + 12, titleBaseline, kButtonPressed, 4);
    painter.fillRect({29, 72, 577, 73}, kRule);
    painter.fillRect({29, 72, 140, 73}, kButtonReleased);

    for (const CommandRow& row : kRows) {
        painter.fillRect(row.square, kButtonReleased);
        int middle = (row.square.top + row.square.bottom) / 2;
        int baseline = middle + (labelFont->ascent() - labelFont->descent()) / 2;
        painter.drawText(*labelFont, row.label, 61, baseline, kLabel, 1);
        if (!row.stripBar.isEmpty()) painter.fillRect(row.stripBar, kStripBar);
    }

    painter.fillRect({29, 346, 577, 347}, kRule);
    painter.drawText(*smallFont, "QVX Repatch Converter " + version, 29, 364, kFootnote);
    painter.drawText(*smallFont, "\xA9 Tesmar. All rights reserved.", 29, 378, kFootnote);

    paintBrandLine(panel, *brandFont);
    return panel;
}

RgbaImage makeButton() {
    RgbaImage button(20, 40, kButtonReleased);
    ImagePainter(button).fillRect({0, 20, 20, 40}, kButtonPressed);
    return button;
}

// A white question mark in each half; the pressed one slightly translucent.
RgbaImage makeHelp() {
    RgbaImage help(20, 40);
    ImagePainter painter(help);
    auto markFont = font(QVX_TITLE_FONT_FILE, 19);
    const std::string mark = "?";
    int x = (20 - ImagePainter::textWidth(*markFont, mark)) / 2;
    const GlyphBitmap* glyph = markFont->glyph('?');
    int baseline = (20 - glyph->height) / 2 + glyph->top;
    painter.drawText(*markFont, mark, x, baseline, {255, 255, 255, 255});
    painter.drawText(*markFont, mark, x, 20 + baseline, {255, 255, 255, 170});
    return help;
}

bool write(const std::string& folder, const char* name, const RgbaImage& image) {
    std::string path = folder + "/" + name;
    if (writePngFile(path, image)) return true;
    std::fprintf(stderr, "make_editor_images: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace
}  // namespace qvx::editor_images

int main(int argc, char** argv) {
    using namespace qvx::editor_images;
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: make_editor_images OUTPUT_FOLDER [VERSION]\n");
        return 2;
    }
    std::string folder = argv[1];
    std::string version = argc == 3 ? argv[2] : QVX_VERSION;
    bool written = write(folder, "editor_background.png", makePanel(version));
    written = write(folder, "editor_button.png", makeButton()) && written;
    written = write(folder, "editor_help.png", makeHelp()) && written;
    return written ? 0 : 1;
}

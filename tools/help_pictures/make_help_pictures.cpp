// Draws the help page's pictures of the editor on the GUI kit's off-screen
// raster, through the plug-in object's own commands: two banks chosen in the file
// dialog, an export folder chosen, and the message that ends a conversion
// (the plug-in's own text, from a real run of the two banks) over the editor.
// Its output is committed beside the help page; a test draws them again and
// holds them to it.
//   make_help_pictures OUTPUT_FOLDER

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion_run.h"
#include "editor/u_editor.h"
#include "gui/cframe.h"
#include "gui/png_codec.h"
#include "gui/raster/raster_draw_context.h"
#include "gui/raster/raster_surface.h"
#include "plugin/aplugin.h"
#include "support/file_output.h"
#include "support/utf8_text.h"
#include "tools/demo_bank.h"

namespace {

namespace fs = std::filesystem;
using namespace qvx::gui;

constexpr std::uint32_t kSynthesizerId = 0x51565842;  // 'QVXB'
const std::string kBankFolder = "C:\\Users\\Anna\\Documents\\Quorvex Banks";
const std::vector<std::string> kBankNames = {"Deep Basses.fxb", "Growls and Stabs.fxb"};
const std::string kExportFolder = "C:\\Users\\Anna\\Documents\\Rack Patches";

// Answers the editor's dialogs as a user would: the two banks, the folder.
class ScriptedServices : public qvx::PlatformServices {
public:
    int showMessage(const char*, unsigned) override { return 2; }
    void setMessageOwner(void*) override {}
    std::string readSynthSetting(const char*, std::size_t) override { return {}; }
    std::string readConverterSetting(const char*, std::size_t) override { return {}; }
    bool openFilesDialog(const char*, const char*, const char*, const char*, unsigned, std::size_t, std::string& choice,
                         std::size_t& fileOffset) override {
        choice = kBankFolder + '\0';
        fileOffset = choice.size();
        for (const std::string& name : kBankNames) choice += name + '\0';
        choice += '\0';
        return true;
    }
    bool browseForFolder(const char*, std::string& result) override {
        result = kExportFolder;
        return true;
    }
    void openDocument(const char*) override {}
    std::string moduleFolder() override { return {}; }
};

// The editor as the window shows it once the strips have caught up.
const RgbaImage& settled(qvx::uEditor& editor) {
    editor.idle();
    editor.idle();
    return rasterSurfaceOf(*editor.getFrame())->screen();
}

// The finish message of converting the two banks, as the plug-in words it.
std::string finishMessage(const fs::path& workFolder) {
    std::vector<fs::path> inputs;
    for (std::size_t i = 0; i < kBankNames.size(); ++i) {
        const auto bytes = qvx::encodeBankFile(qvx::demo::demoPrograms(static_cast<std::uint32_t>(i)), kSynthesizerId);
        inputs.push_back(workFolder / kBankNames[i]);
        qvx::writeFileAtomically(inputs.back(),
                                 std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    qvx::RunOptions options;
    options.exportFolder = workFolder / "patches";
    options.productId = QVX_DEVICE_PRODUCT_ID;
    options.keepWrittenPrograms = false;
    return qvx::ConverterModel::finishMessage(qvx::runConversion(inputs, options), kExportFolder);
}

void outline(CDrawContext& context, const CRect& box, CColor color) {
    context.fillRect({box.left, box.top, box.right, box.top + 1}, color);
    context.fillRect({box.left, box.bottom - 1, box.right, box.bottom}, color);
    context.fillRect({box.left, box.top, box.left + 1, box.bottom}, color);
    context.fillRect({box.right - 1, box.top, box.right, box.bottom}, color);
}

// A message box as Windows draws one, without caption, over the editor.
RgbaImage withMessageBox(RgbaImage picture, const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    constexpr int kLineHeight = 16;
    const int textHeight = static_cast<int>(lines.size()) * kLineHeight;
    // Windows sizes the box to its longest line: about 6 pixels a character here.
    std::size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, qvx::utf8CharacterCount(line));
    const int width = std::min(picture.width - 40, std::max(240, 6 * static_cast<int>(longest) + 60));
    const int height = 30 + textHeight + 24 + 42;
    const int left = (picture.width - width) / 2, top = (picture.height - height) / 2;
    const CRect box(left, top, left + width, top + height);

    RasterDrawContext context(picture);
    context.fillRect({box.left + 4, box.top + 4, box.right + 4, box.bottom + 4}, CColor{0, 0, 0, 70});  // shadow
    context.fillRect(box, kWhiteCColor);
    outline(context, box, CColor{120, 120, 120, 255});
    // The caption bar's close button, on an empty caption.
    context.setFont(kNormalFont, 14);
    context.setFontColor(CColor{40, 40, 40, 255});
    context.drawString("\xC3\x97", {box.right - 34, box.top + 1, box.right - 1, box.top + 29});

    context.setFont(kNormalFont, 12);
    context.setFontColor(kBlackCColor);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int y = box.top + 36 + static_cast<int>(i) * kLineHeight;
        context.drawString(lines[i].c_str(), {box.left + 24, y, box.right - 12, y + kLineHeight}, false, kLeftText);
    }
    const CRect buttonBar(box.left + 1, box.bottom - 42, box.right - 1, box.bottom - 1);
    context.fillRect(buttonBar, CColor{240, 240, 240, 255});
    const CRect button(box.right - 100, buttonBar.top + 10, box.right - 12, buttonBar.top + 33);
    context.fillRect(button, CColor{225, 225, 225, 255});
    outline(context, button, CColor{0, 120, 215, 255});
    context.drawString("OK", button);
    return picture;
}

bool write(const fs::path& file, const RgbaImage& image) {
    if (writePngFile(qvx::utf8FromPath(file), image)) return true;
    std::fprintf(stderr, "make_help_pictures: cannot write %s\n", qvx::utf8FromPath(file).c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_help_pictures OUTPUT_FOLDER\n");
        return 2;
    }
    const fs::path output = qvx::pathFromUtf8(argv[1]);
    std::error_code error;
    fs::create_directories(output, error);
    const fs::path work = output / ".banks";
    fs::remove_all(work, error);
    fs::create_directories(work, error);

    // The plug-in object itself, without a host: its editor, its commands.
    ScriptedServices services;
    qvx::APlugin plugin(nullptr, &services);
    auto& editor = *static_cast<qvx::uEditor*>(plugin.getEditor());
    if (!editor.open(nullptr)) return 1;

    plugin.model().selectSourceFiles();
    bool written = write(output / "editor_banks_chosen.png", settled(editor));
    plugin.model().selectExportFolder();
    const RgbaImage folderChosen = settled(editor);
    written = write(output / "editor_folder_chosen.png", folderChosen) && written;
    const std::string message = finishMessage(work);
    written = write(output / "editor_finished.png", withMessageBox(folderChosen, message)) && written;
    editor.close();
    fs::remove_all(work, error);
    return written ? 0 : 1;
}

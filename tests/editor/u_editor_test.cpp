#include "editor/u_editor.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <memory>

#include "editor/text_label.h"
#include "gui/cframe.h"
#include "gui/module_resources.h"
#include "gui/png_codec.h"
#include "gui/raster/raster_surface.h"
#include "model/folder_selection.h"
#include "model/help_command.h"
#include "model/source_selection.h"
#include "support/bounded_copy.h"
#include "tests/plugin/fake_platform_services.h"

namespace qvx {

using namespace gui;
using namespace vst;

namespace {

using qvx::test_support::FakePlatformServices;

// Plays the converter's model for the editor: the commands work on a job of its
// own through the given services, and conversions are only counted.
class FakeEditorModel : public qvx::EditorModel {
public:
    explicit FakeEditorModel(qvx::PlatformServices& services) : services(services) {}

    const qvx::ConversionJob& job() const { return conversionJob; }
    void getDisplayText(std::int32_t index, char* text) const override {
        qvx::copyDisplayText(conversionJob, index, text);
    }
    void selectSourceFiles() override { qvx::selectSourceFiles(conversionJob, archives, services); }
    void selectExportFolder() override { qvx::selectExportFolder(conversionJob, services); }
    void runConversion() override { ++conversions; }
    void openHelpDocument() override { qvx::openHelpDocument(services); }
    void takeDroppedFiles(const std::vector<std::string>& paths, bool ontoExportRow) override {
        drops.push_back({paths, ontoExportRow});
    }
    void setEditorWindow(void* window) override { services.setMessageOwner(window); }

    qvx::ConversionJob conversionJob;

    qvx::ChosenArchives archives;
    int conversions = 0;
    std::vector<std::pair<std::vector<std::string>, bool>> drops;

private:
    qvx::PlatformServices& services;
};

const CRect kFilesStrip(29, 140, 568, 165);
const CRect kFolderStrip(29, 240, 568, 265);
const CColor kBar{56, 26, 26, 255};

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override { editor = std::make_unique<uEditor>(nullptr, &model); }
    void openWithTexts(const char* files, const char* folder) {
        qvx::copyBounded(model.conversionJob.filesText, files);
        qvx::copyBounded(model.conversionJob.folderText, folder);
        ASSERT_TRUE(editor->open(nullptr));
    }
    const RgbaImage& screen() { return rasterSurfaceOf(*editor->getFrame())->screen(); }
    CColor pixelAt(int x, int y) { return screen().pixel(x, y); }
    void press(CKickButton* button) {
        const CRect& r = button->getViewSize();
        editor->getFrame()->mouseDown(CPoint(r.left + 5, r.top + 5), kLButton);
    }
    void release(CKickButton* button) {
        const CRect& r = button->getViewSize();
        editor->getFrame()->mouseUp(CPoint(r.left + 5, r.top + 5));
    }

    FakePlatformServices services;
    FakeEditorModel model{services};
    std::unique_ptr<uEditor> editor;  // with no effect to register with
};

bool isWhitish(CColor c) { return c.red > 200 && c.green > 200 && c.blue > 200; }

TEST_F(EditorTest, RectangleIsFixedAndOpenBuildsTheViewsInOrder) {
    ERect* rect = nullptr;
    ASSERT_TRUE(editor->getRect(&rect));
    EXPECT_EQ(rect->right, 600);
    EXPECT_EQ(rect->bottom, 400);

    openWithTexts("None", "None");
    CFrame* frame = editor->getFrame();
    EXPECT_EQ(frame->getViewSize(), CRect(0, 0, 600, 400));
    ASSERT_EQ(frame->getNbViews(), 6);
    EXPECT_EQ(frame->getView(0), editor->selectFilesControl());
    EXPECT_EQ(frame->getView(1), editor->selectFolderControl());
    EXPECT_EQ(frame->getView(2), editor->convertControl());
    EXPECT_EQ(frame->getView(3), editor->helpControl());
    EXPECT_EQ(frame->getView(4), editor->filesControl());
    EXPECT_EQ(frame->getView(5), editor->folderControl());
    EXPECT_EQ(editor->selectFilesControl()->getViewSize(), CRect(29, 100, 49, 120));
    EXPECT_EQ(editor->convertControl()->getViewSize(), CRect(29, 300, 49, 320));
    EXPECT_EQ(editor->helpControl()->getViewSize(), CRect(557, 25, 577, 45));
    EXPECT_EQ(editor->folderControl()->getViewSize(), kFolderStrip);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(static_cast<CControl*>(frame->getView(i))->getTag(), 9999);

    EXPECT_TRUE(editor->open(nullptr));  // already open: the same window
    EXPECT_EQ(editor->getFrame(), frame);
    editor->close();
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_EQ(editor->convertControl(), nullptr);
    ASSERT_TRUE(editor->getRect(&rect));
    EXPECT_EQ(rect->right, 600);
}

TEST_F(EditorTest, StripsFollowThePluginFromTheSecondIdle) {
    openWithTexts("bank.fxb", "D:\\Out");
    EXPECT_STREQ(editor->filesControl()->text, "None");
    const RgbaImage opened = screen();
    editor->idle();
    EXPECT_EQ(screen().pixels, opened.pixels);               // the repaint came before the copy
    EXPECT_STREQ(editor->filesControl()->text, "bank.fxb");  // copied, to be painted next time
    EXPECT_STREQ(editor->folderControl()->text, "D:\\Out");
    EXPECT_TRUE(editor->filesControl()->isDirty());

    editor->idle();
    EXPECT_NE(screen().pixels, opened.pixels);  // painted at the second idle

    editor->close();
    ASSERT_TRUE(editor->open(nullptr));  // a new window starts from "None" again
    EXPECT_STREQ(editor->folderControl()->text, "None");
}

// Renders the open editor after two idles and holds it against the committed
// render: exact outside the strips; inside them, the bar or white letters.
TEST_F(EditorTest, RendersLikeTheGoldenImage) {
    openWithTexts("Deep Bass Collection.fxb, Growl & Stabs.fxb", std::string(120, 'W').c_str());
    editor->idle();
    editor->idle();
    const RgbaImage& rendered = screen();
    const std::filesystem::path golden = std::filesystem::path(QVX_GOLDEN_DIR) / "editor_render.png";
    // Updating is a step of its own: it writes the render and ends failed,
    // so a run that compared nothing never shows as a pass.
    if (std::getenv("QVX_UPDATE_GOLDEN")) {
        ASSERT_TRUE(writePngFile(golden.string(), rendered));
        FAIL() << "wrote " << golden << " and compared nothing: look at it, then run again without QVX_UPDATE_GOLDEN";
    }
    // Kept for a look when the comparison fails.
    const std::filesystem::path actual = std::filesystem::temp_directory_path() / "qvx-editor-render-actual.png";
    writePngFile(actual.string(), rendered);
    RgbaImage expected;
    ASSERT_TRUE(readPngFile(golden.string(), expected));
    ASSERT_EQ(rendered.width, expected.width);
    ASSERT_EQ(rendered.height, expected.height);

    int differing = 0;
    for (int y = 0; y < rendered.height; ++y)
        for (int x = 0; x < rendered.width; ++x) {
            const CPoint p(x, y);
            if (kFilesStrip.pointInside(p) || kFolderStrip.pointInside(p)) {
                const CColor c = rendered.pixel(x, y);
                if (!(c == kBar) && !(c.red >= c.blue && c.red >= 56)) ++differing;
            } else if (!(rendered.pixel(x, y) == expected.pixel(x, y))) {
                ++differing;
            }
        }
    EXPECT_EQ(differing, 0) << "see " << actual;

    // Letters show at the start of each strip; the folder text, wider than the
    // strip, is cut at its last pixel column, with the bar's edge left as it was.
    int whiteInFiles = 0, whiteAtFolderEnd = 0;
    for (int y = kFilesStrip.top; y < kFilesStrip.bottom; ++y)
        for (int x = 30; x < 120; ++x) whiteInFiles += isWhitish(rendered.pixel(x, y));
    for (int y = kFolderStrip.top; y < kFolderStrip.bottom; ++y)
        for (int x = 550; x < 567; ++x) whiteAtFolderEnd += isWhitish(rendered.pixel(x, y));
    EXPECT_GT(whiteInFiles, 40);
    EXPECT_GT(whiteAtFolderEnd, 10);
    for (int y = kFolderStrip.top; y < kFolderStrip.bottom; ++y) EXPECT_EQ(rendered.pixel(567, y), kBar) << y;
    for (int x = kFilesStrip.left; x < kFilesStrip.right; ++x) EXPECT_EQ(rendered.pixel(x, 164), kBar) << x;
    // Right of the files text the bar shows untouched.
    for (int x = 450; x < 567; ++x) EXPECT_EQ(rendered.pixel(x, 152), kBar) << x;
}

TEST_F(EditorTest, PressedButtonShowsItsLowerState) {
    openWithTexts("None", "None");
    editor->idle();
    EXPECT_EQ(pixelAt(39, 310), (CColor{111, 29, 28, 255}));
    press(editor->convertControl());
    editor->idle();
    EXPECT_EQ(pixelAt(39, 310), (CColor{186, 147, 146, 255}));
    release(editor->convertControl());
    editor->idle();
    EXPECT_EQ(pixelAt(39, 310), (CColor{111, 29, 28, 255}));
}

TEST_F(EditorTest, APressRunsItsCommandOnceAndAgainOnReentry) {
    openWithTexts("None", "None");
    CKickButton* folder = editor->selectFolderControl();
    press(folder);
    EXPECT_EQ(services.folderDialogStarts.size(), 1u);
    CFrame* frame = editor->getFrame();
    frame->mouseMoved(CPoint(200, 210));  // leaves the button: nothing runs
    EXPECT_EQ(services.folderDialogStarts.size(), 1u);
    frame->mouseMoved(CPoint(35, 205));  // comes back while held: runs again
    EXPECT_EQ(services.folderDialogStarts.size(), 2u);
    release(folder);
    EXPECT_EQ(services.folderDialogStarts.size(), 2u);

    press(editor->convertControl());
    release(editor->convertControl());
    EXPECT_EQ(model.conversions, 1);

    services.fileAnswer = {std::string("C:\\B\\a.fxb") + '\0', 5};
    press(editor->selectFilesControl());
    release(editor->selectFilesControl());
    EXPECT_EQ(model.job().sourceCount, 1);

    frame->mouseDown(CPoint(100, 150), kLButton);  // a strip takes no clicks
    frame->mouseUp(CPoint(100, 150));
    EXPECT_EQ(services.fileDialogs.size(), 1u);
}

TEST_F(EditorTest, HelpOpensTheDocumentOfTheSetting) {
    openWithTexts("None", "None");
    const std::filesystem::path document = std::filesystem::temp_directory_path() / "qvx-editor-help-test.txt";
    { std::ofstream(document) << "help"; }
    services.converterSettings["Help"] = document.string();
    press(editor->helpControl());
    release(editor->helpControl());
    std::filesystem::remove(document);
    EXPECT_EQ(services.openedDocuments, std::vector<std::string>{document.string()});
}

#ifndef _WIN32
// Natively the images are registered tables, so one can go missing.
TEST_F(EditorTest, DropsGoToTheModelAndTheExportRowIsItsButtonLabelAndStrip) {
    openWithTexts("None", "None");
    const std::vector<std::string> dropped{"C:\\Banks"};
    const std::pair<CPoint, bool> places[] = {
        {{300, 150}, false},  // the files strip
        {{39, 110}, false},   // SET ORIGINAL FILES
        {{300, 320}, false},  // beside CONVERT
        {{39, 210}, true},    // SET EXPORT FOLDER
        {{150, 210}, true},   // its label
        {{567, 264}, true},   // the strip's last pixel
        {{300, 265}, false},  // just below the strip
        {{28, 250}, false},   // just left of it
    };
    for (const auto& [where, ontoExportRow] : places) {
        model.drops.clear();
        editor->getFrame()->filesDropped(where, dropped);
        ASSERT_EQ(model.drops.size(), 1u) << where.x << "," << where.y;
        EXPECT_EQ(model.drops[0].first, dropped);
        EXPECT_EQ(model.drops[0].second, ontoExportRow) << where.x << "," << where.y;
    }
    model.drops.clear();
    editor->getFrame()->filesDropped({300, 150}, {});
    EXPECT_TRUE(model.drops.empty());
}

TEST_F(EditorTest, WithoutItsBackgroundTheWindowKeepsItsSizeOnThePlainGround) {
    const auto background = findPngResource(uEditor::kBackgroundImageId);
    registerEmbeddedPngResource(uEditor::kBackgroundImageId, {});
    openWithTexts("None", "None");
    registerEmbeddedPngResource(uEditor::kBackgroundImageId, background);
    EXPECT_EQ(editor->getFrame()->getViewSize(), CRect(0, 0, 600, 400));
    EXPECT_EQ(pixelAt(300, 380), (CColor{25, 25, 25, 255}));
    EXPECT_NE(editor->convertControl(), nullptr);
}
#endif

TEST_F(EditorTest, KeysStayWithTheHostAndWheelsAreTaken) {
    VstKeyCode key{'a', 0, 0};
    EXPECT_FALSE(editor->onKeyDown(key));
    EXPECT_TRUE(editor->onWheel(3.0f));
}

// A host may close the window while a command's dialog holds the thread.
class ClosingServices : public FakePlatformServices {
public:
    bool browseForFolder(const char* initialFolder, std::string& result) override {
        if (editor) editor->close();
        return FakePlatformServices::browseForFolder(initialFolder, result);
    }
    uEditor* editor = nullptr;
};

TEST(EditorClosing, ClosingDuringACommandTouchesNothingFreed) {
    ClosingServices services;
    services.folderAnswer = "D:\\Chosen";
    FakeEditorModel model(services);
    auto editor = std::make_unique<uEditor>(nullptr, &model);
    services.editor = editor.get();
    ASSERT_TRUE(editor->open(nullptr));
    CFrame* frame = editor->getFrame();
    frame->remember();  // the back end's window keeps its frame while it delivers the event
    const CRect r = editor->selectFolderControl()->getViewSize();
    frame->mouseDown(CPoint(r.left + 2, r.top + 2), kLButton);
    frame->mouseUp(CPoint(r.left + 2, r.top + 2));
    frame->forget();
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_STREQ(model.job().exportFolder.data(), "D:\\Chosen");
    editor->idle();  // closed: nothing happens
    ASSERT_TRUE(editor->open(nullptr));
    editor->idle();
    editor->idle();
    EXPECT_STREQ(editor->folderControl()->text, "D:\\Chosen");
}

}  // namespace
}  // namespace qvx

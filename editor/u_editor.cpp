#include "editor/u_editor.h"

#include "editor/text_label.h"
#include "gui/cbitmap.h"
#include "gui/cframe.h"

namespace qvx {

using namespace gui;

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 400;
constexpr int kStripWidth = 539;
constexpr int kStripHeight = 25;
constexpr CColor kGround{25, 25, 25, 255};  // the panel's own dark grey
constexpr int kExportButtonTop = 200;
constexpr int kExportStripTop = 240;
// Where a folder dropped becomes the export folder: the export row's button,
// its label beside it and its strip below.
constexpr CRect kExportRow{29, kExportButtonTop, 29 + kStripWidth, kExportStripTop + kStripHeight};

// A kick button is as wide as its image and half as high: two states stacked.
CKickButton* makeKickButton(int left, int top, CControlListener* listener, CBitmap* image) {
    if (image == nullptr || !image->isLoaded()) return nullptr;
    const CRect size(left, top, left + image->getWidth(), top + image->getHeight() / 2);
    return new CKickButton(size, listener, uEditor::kControlTag, image, CPoint(0, 0));
}

TextLabel* makeStrip(int left, int top, CControlListener* listener) {
    return new TextLabel(CRect(left, top, left + kStripWidth, top + kStripHeight), listener, uEditor::kControlTag,
                         "None");
}

template <typename Object>
void forget(Object*& object) {
    if (object) object->forget();
    object = nullptr;
}

}  // namespace

uEditor::uEditor(vst::AudioEffect* effect, EditorModel* model) : AEffGUIEditor(effect), model(model) {
    rect.top = 0;
    rect.left = 0;
    rect.bottom = kHeight;
    rect.right = kWidth;
}

uEditor::~uEditor() {
    // A host that deletes the effect with the window still open.
    if (frame) close();
}

bool uEditor::open(void* parentWindow) {
    if (frame) return true;
    AEffGUIEditor::open(parentWindow);

    backgroundImage = new CBitmap(kBackgroundImageId);
    buttonImage = new CBitmap(kButtonImageId);
    helpImage = new CBitmap(kHelpImageId);

    selectFilesButton = makeKickButton(29, 100, this, buttonImage);
    filesStrip = makeStrip(29, 140, this);
    selectFolderButton = makeKickButton(29, kExportButtonTop, this, buttonImage);
    folderStrip = makeStrip(29, kExportStripTop, this);
    convertButton = makeKickButton(29, 300, this, buttonImage);
    helpButton = makeKickButton(557, 25, this, helpImage);

    // Without its background image the panel keeps its size on the plain ground.
    const bool hasBackground = backgroundImage->isLoaded();
    const CRect size(0, 0, hasBackground ? backgroundImage->getWidth() : kWidth,
                     hasBackground ? backgroundImage->getHeight() : kHeight);
    frame = new CFrame(size, parentWindow, this);
    if (hasBackground)
        frame->setBackground(backgroundImage);
    else
        frame->setBackgroundColor(kGround);

    for (CView* view : {static_cast<CView*>(selectFilesButton), static_cast<CView*>(selectFolderButton),
                        static_cast<CView*>(convertButton), static_cast<CView*>(helpButton),
                        static_cast<CView*>(filesStrip), static_cast<CView*>(folderStrip)})
        if (view) frame->addView(view);
    if (model) model->setEditorWindow(frame->getSystemWindow());
    return true;
}

void uEditor::close() {
    if (model && frame) model->setEditorWindow(nullptr);
    forget(backgroundImage);
    forget(buttonImage);
    forget(helpImage);
    if (frame) frame->removeAll(false);
    forget(selectFilesButton);
    forget(selectFolderButton);
    forget(convertButton);
    forget(helpButton);
    forget(filesStrip);
    forget(folderStrip);
    forget(frame);
    AEffGUIEditor::close();
}

void uEditor::idle() {
    if (!frame || !model) return;
    AEffGUIEditor::idle();
    // The repaint comes first: a new text shows at the idle after next.
    if (!frame) return;  // a host idle inside the repaint may have closed the window
    for (TextLabel* strip : {filesStrip, folderStrip}) {
        if (!strip) continue;
        char text[kJobTextSize] = {};
        model->getDisplayText(strip == filesStrip ? 0 : 1, text);
        strip->setText(text);
        strip->setDirty(true);
    }
}

bool uEditor::onKeyDown(vst::VstKeyCode&) { return false; }

bool uEditor::onWheel(float) { return true; }

void uEditor::valueChanged(CDrawContext*, CControl* control) {
    if (control == nullptr || control->getValue() <= 0.5f || !model) return;
    // The command may hold the thread in a dialog, during which the host may
    // close this window: nothing of the window is touched after it.
    if (control == selectFilesButton)
        model->selectSourceFiles();
    else if (control == selectFolderButton)
        model->selectExportFolder();
    else if (control == convertButton)
        model->runConversion();
    else if (control == helpButton)
        model->openHelpDocument();
}

void uEditor::filesDropped(const CPoint& where, const std::vector<std::string>& paths) {
    // Like a command, the drop may show a message, during which the host may
    // close this window.
    if (model && !paths.empty()) model->takeDroppedFiles(paths, kExportRow.pointInside(where));
}

}  // namespace qvx

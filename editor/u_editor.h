#pragma once

#include "editor/editor_model.h"
#include "gui/ccontrol.h"
#include "vst/aeff_gui_editor.h"

namespace qvx {

class TextLabel;

// The converter's window: a 600 × 400 panel with three command buttons, a
// help button and the two strips that show the chosen banks and the export
// folder. It keeps no state of its own: the strips follow the display texts
// of the model it edits (the converter's model), and the buttons run the
// model's commands.
class uEditor : public vst::AEffGUIEditor, public gui::CControlListener {
public:
    static constexpr int kControlTag = 9999;
    static constexpr int kBackgroundImageId = 10000;
    static constexpr int kButtonImageId = 10001;
    static constexpr int kHelpImageId = 10002;

    // Registers with effect (when there is one), which deletes the editor
    // when it goes; model is what the editor shows and commands.
    uEditor(vst::AudioEffect* effect, EditorModel* model);
    ~uEditor() override;

    // Builds the window in the host's; an open editor keeps the one it has.
    bool open(void* parentWindow) override;
    void close() override;
    // Repaints what is dirty, then takes the model's current texts.
    void idle() override;
    // Keys stay with the host.
    bool onKeyDown(vst::VstKeyCode& key) override;
    // Wheel turns are taken and do nothing.
    bool onWheel(float distance) override;

    // Runs the command of the pressed button, once per press.
    void valueChanged(gui::CDrawContext* context, gui::CControl* control) override;

    // Banks and folders dropped onto the window go to the model; a drop on
    // the export row (its button, label or strip) says so.
    void filesDropped(const gui::CPoint& where, const std::vector<std::string>& paths) override;

    // For tests: the parts of the open window, null while closed.
    gui::CKickButton* selectFilesControl() const { return selectFilesButton; }
    gui::CKickButton* selectFolderControl() const { return selectFolderButton; }
    gui::CKickButton* convertControl() const { return convertButton; }
    gui::CKickButton* helpControl() const { return helpButton; }
    TextLabel* filesControl() const { return filesStrip; }
    TextLabel* folderControl() const { return folderStrip; }

private:
    EditorModel* model;
    gui::CBitmap* backgroundImage = nullptr;
    gui::CBitmap* buttonImage = nullptr;
    gui::CBitmap* helpImage = nullptr;
    gui::CKickButton* selectFilesButton = nullptr;
    gui::CKickButton* selectFolderButton = nullptr;
    gui::CKickButton* convertButton = nullptr;
    gui::CKickButton* helpButton = nullptr;
    TextLabel* filesStrip = nullptr;
    TextLabel* folderStrip = nullptr;
};

}  // namespace qvx

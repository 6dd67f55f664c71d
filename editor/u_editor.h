#pragma once

#include "aeff_gui_editor.h"
#include "ccontrol.h"
#include "editor/editor_model.h"

class TextLabel;

// The converter's window: a 600 × 400 panel with three command buttons, a
// help button and the two strips that show the chosen banks and the export
// folder. It keeps no state of its own: the strips follow the display texts
// of the model it edits (the plug-in object), and the buttons run the
// model's commands.
class uEditor : public AEffGUIEditor, public CControlListener {
public:
    static constexpr int kControlTag = 9999;
    static constexpr int kBackgroundImageId = 10000;
    static constexpr int kButtonImageId = 10001;
    static constexpr int kHelpImageId = 10002;

    // Registers with effect (when there is one), which deletes the editor
    // when it goes; model is what the editor shows and commands.
    uEditor(AudioEffect* effect, qvx::EditorModel* model);
    ~uEditor() override;

    // Builds the window in the host's; an open editor keeps the one it has.
    bool open(void* parentWindow) override;
    void close() override;
    // Repaints what is dirty, then takes the model's current texts.
    void idle() override;
    // Keys stay with the host.
    bool onKeyDown(VstKeyCode& key) override;
    // Wheel turns are taken and do nothing.
    bool onWheel(float distance) override;

    // Runs the command of the pressed button, once per press.
    void valueChanged(CDrawContext* context, CControl* control) override;

    // For tests: the parts of the open window, null while closed.
    CKickButton* selectFilesControl() const { return selectFilesButton; }
    CKickButton* selectFolderControl() const { return selectFolderButton; }
    CKickButton* convertControl() const { return convertButton; }
    CKickButton* helpControl() const { return helpButton; }
    TextLabel* filesControl() const { return filesStrip; }
    TextLabel* folderControl() const { return folderStrip; }

private:
    qvx::EditorModel* model;
    CBitmap* backgroundImage = nullptr;
    CBitmap* buttonImage = nullptr;
    CBitmap* helpImage = nullptr;
    CKickButton* selectFilesButton = nullptr;
    CKickButton* selectFolderButton = nullptr;
    CKickButton* convertButton = nullptr;
    CKickButton* helpButton = nullptr;
    TextLabel* filesStrip = nullptr;
    TextLabel* folderStrip = nullptr;
};

#include "vst/aeff_gui_editor.h"

namespace qvx::vst {

void AEffGUIEditor::idle() {
    if (inHostIdle || frame == nullptr) return;
    frame->idle();
}

void AEffGUIEditor::beginEdit(int index) {
    if (auto* plugin = dynamic_cast<AudioEffectX*>(effect)) plugin->beginEdit(index);
}

void AEffGUIEditor::endEdit(int index) {
    if (auto* plugin = dynamic_cast<AudioEffectX*>(effect)) plugin->endEdit(index);
}

void AEffGUIEditor::doIdleStuff() {
    if (inHostIdle) return;
    idle();
    if (effect == nullptr) return;
    // A host may answer by calling the editor's idle; that one must not
    // paint in the middle of this one.
    inHostIdle = true;
    effect->callHost(audioMasterIdle);
    inHostIdle = false;
}

}  // namespace qvx::vst

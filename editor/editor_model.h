#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/conversion_job.h"

namespace qvx {

// What the converter's editor asks of the object it edits: the job whose
// texts its strips show and the four commands of its buttons. The converter's
// model (model/converter_model.h) implements it; tests put a fake in. A command may hold the thread
// in a dialog, during which the host may close the editor's window.
class EditorModel {
public:
    // The job that the commands fill.
    virtual const ConversionJob& job() const = 0;

    // The choose-banks, choose-folder, convert and help commands.
    virtual void selectSourceFiles() = 0;
    virtual void selectExportFolder() = 0;
    virtual void runConversion() = 0;
    virtual void openHelpDocument() = 0;
    // Files and folders dropped onto the editor (UTF-8 paths); ontoExportRow:
    // onto the export folder's button or strip.
    virtual void takeDroppedFiles(const std::vector<std::string>& paths, bool ontoExportRow) = 0;
    // The editor's system window once it is open, null once it closes: the
    // owner of the commands' message boxes.
    virtual void setEditorWindow(void* window) = 0;

    // Display text 0 (the chosen banks) or 1 (the export folder) of the job
    // into text, which holds kJobTextSize bytes; any other index leaves text
    // as it is.
    void getDisplayText(std::int32_t index, char* text) const;

protected:
    ~EditorModel() = default;
};

}  // namespace qvx

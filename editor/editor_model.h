#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvx {

// A text that the editor shows holds at most 255 characters, counted as the
// user counts them; it is kept as UTF-8. The job's paths and texts hold the
// same (model/conversion_job.h).
inline constexpr std::size_t kJobTextCharacters = 255;
inline constexpr std::size_t kJobTextSize = 4 * kJobTextCharacters + 1;  // up to four bytes each, and the NUL

// What the converter's editor asks of the object it edits: the two texts its
// strips show and the four commands of its buttons. The converter's model
// (model/converter_model.h) implements it, over the job that its commands
// fill; tests put a fake in. A command may hold the thread in a dialog,
// during which the host may close the editor's window.
class EditorModel {
public:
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

    // Display text 0 (the chosen banks) or 1 (the export folder) into text,
    // which holds kJobTextSize bytes; any other index leaves text as it is.
    virtual void getDisplayText(std::int32_t index, char* text) const = 0;

protected:
    ~EditorModel() = default;
};

}  // namespace qvx

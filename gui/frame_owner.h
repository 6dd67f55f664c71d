#pragma once

#include <string>
#include <vector>

#include "gui/geometry.h"

namespace qvx::gui {

// What a frame asks of the editor that shows it. The kit knows no plug-in
// format: an editor base for one (a VST editor, a test's recorder)
// implements this and hands itself to the frame it makes.
class FrameOwner {
public:
    // A control's edit gesture starts or ends; tag is the control's number.
    virtual void beginEdit(int tag) = 0;
    virtual void endEdit(int tag) = 0;
    // Keeps the editor and its host going while the kit tracks a press.
    virtual void doIdleStuff() = 0;
    // Files or folders were dropped onto the frame at where, in the frame's
    // coordinates; paths are UTF-8, in the order the system lists them.
    virtual void filesDropped(const CPoint& where, const std::vector<std::string>& paths) = 0;

protected:
    ~FrameOwner() = default;
};

}  // namespace qvx::gui

#pragma once

#include "editor/editor_model.h"
#include "gui/ccontrol.h"

namespace qvx {

// One line of white text on the window's background: a label that shows a
// text, takes no mouse input and never calls its listener.
class TextLabel : public gui::CControl {
public:
    // Keeps at most 255 characters of text; without one it shows " ".
    TextLabel(const gui::CRect& size, gui::CControlListener* listener, int tag, const char* text = nullptr);

    void draw(gui::CDrawContext* context) override;

    // Shows at most 255 characters of newText from the next repaint on; the
    // owner marks the control dirty.
    void setText(const char* newText);

    // The text shown, UTF-8.
    char text[kJobTextSize];

protected:
    ~TextLabel() override = default;
};

}  // namespace qvx

#pragma once

#include "ccontrol.h"

namespace qvx {

// One line of white text on the window's background: a label that shows a
// text, takes no mouse input and never calls its listener.
class TextLabel : public gui::CControl {
public:
    // Keeps at most 255 characters of text; without one it shows " ".
    TextLabel(const gui::CRect& size, gui::CControlListener* listener, int tag, const char* text = nullptr);

    void draw(gui::CDrawContext* context) override;

    // The text shown; its owner copies a new one in and marks the control dirty.
    char text[256];

protected:
    ~TextLabel() override = default;
};

}  // namespace qvx

#include "editor/text_label.h"

#include "support/bounded_copy.h"

namespace qvx {

using namespace gui;

TextLabel::TextLabel(const CRect& size, CControlListener* listener, int tag, const char* initialText)
    : CControl(size, listener, tag) {
    copyBounded(text, initialText ? initialText : " ");
}

void TextLabel::draw(CDrawContext* context) {
    // One pixel in at the right and the bottom, as the strips' bars are drawn.
    CRect textRect = size;
    textRect.right -= 1;
    textRect.bottom -= 1;
    context->setFontColor(CColor{255, 255, 255, 255});
    context->setFont(kNormalFontSmall, 0, 0);
    const CRect previousClip = context->getClipRect();
    context->setClipRect(textRect.intersection(previousClip));
    context->drawString(text, textRect, false, kLeftText);
    context->setClipRect(previousClip);
    setDirty(false);
}

}  // namespace qvx

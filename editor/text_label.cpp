#include "editor/text_label.h"

#include <string>
#include <string_view>

#include "support/bounded_copy.h"
#include "support/utf8_text.h"

namespace qvx {

using namespace gui;

TextLabel::TextLabel(const CRect& size, CControlListener* listener, int tag, const char* initialText)
    : CControl(size, listener, tag) {
    setText(initialText ? initialText : " ");
}

void TextLabel::setText(const char* newText) {
    const std::string_view kept = utf8Prefix(newText, kJobTextCharacters);
    copyBounded(text, std::string(kept).c_str());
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

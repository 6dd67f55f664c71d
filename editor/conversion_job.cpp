#include "editor/conversion_job.h"

#include "support/utf8_text.h"

namespace qvx {

bool fitsJobText(const std::string& text) {
    return utf8CharacterCount(text) <= kJobTextCharacters && text.size() < kJobTextSize;
}

std::string pathTooLongMessage(const std::string& path) {
    return "This path is too long for the converter (at most 255 characters):\n\n" + path;
}

}  // namespace qvx

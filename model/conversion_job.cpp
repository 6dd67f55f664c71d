#include "model/conversion_job.h"

#include "support/bounded_copy.h"
#include "support/utf8_text.h"

namespace qvx {

bool fitsJobText(const std::string& text) {
    return utf8CharacterCount(text) <= kJobTextCharacters && text.size() < kJobTextSize;
}

void copyDisplayText(const ConversionJob& job, std::int32_t index, char* text) {
    if (index == 0)
        copyBounded(text, job.filesText.data(), kJobTextSize - 1);
    else if (index == 1)
        copyBounded(text, job.folderText.data(), kJobTextSize - 1);
}

std::string pathTooLongMessage(const std::string& path) {
    return "This path is too long for the converter (at most 255 characters):\n\n" + path;
}

}  // namespace qvx

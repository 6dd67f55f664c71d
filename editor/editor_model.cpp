#include "editor/editor_model.h"

#include "support/bounded_copy.h"

namespace qvx {

void EditorModel::getDisplayText(std::int32_t index, char* text) const {
    if (index == 0)
        copyBounded(text, job().filesText.data(), kJobTextSize - 1);
    else if (index == 1)
        copyBounded(text, job().folderText.data(), kJobTextSize - 1);
}

}  // namespace qvx

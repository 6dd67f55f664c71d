#include "editor/editor_model.h"

#include <cstring>

namespace qvx {

void EditorModel::getDisplayText(std::int32_t index, char* text) const {
    if (index == 0)
        std::memcpy(text, job().filesText.data(), std::strlen(job().filesText.data()) + 1);
    else if (index == 1)
        std::memcpy(text, job().folderText.data(), std::strlen(job().folderText.data()) + 1);
}

}  // namespace qvx

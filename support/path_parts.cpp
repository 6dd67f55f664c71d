#include "support/path_parts.h"

#include <array>
#include <cstring>

#include "support/bounded_copy.h"
#include "support/file_name_cleaning.h"

namespace qvx {

void directoryPart(const char* source, char* destination) {
    std::array<char, kNameBufferSize> work{};
    copyBounded(work, source);
    const std::string directory = directoryPart(std::string_view(work.data()));
    std::memcpy(destination, directory.c_str(), directory.size() + 1);
}

std::string directoryPart(std::string_view path) {
    if (const std::size_t dot = path.rfind('.'); dot != std::string_view::npos) path = path.substr(0, dot);
    std::size_t separator = path.rfind('/');
    if (separator == std::string_view::npos) separator = path.rfind('\\');
    if (separator != std::string_view::npos) path = path.substr(0, separator + 1);
    return std::string(path);
}

}  // namespace qvx

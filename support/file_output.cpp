#include "support/file_output.h"

#include <utility>

#include "support/folder_creation.h"

// What an open folder is on both systems; the system calls are in
// file_output_posix.cpp and file_output_win32.cpp.

namespace qvx {

OutputFolder::OutputFolder(OutputFolder&& other) noexcept
    : path_(std::move(other.path_)),
      name_(std::move(other.name_)),
      parent_(other.parent_),
      made_(other.made_),
      native_(std::exchange(other.native_, kClosed)) {}

OutputFolder& OutputFolder::operator=(OutputFolder&& other) noexcept {
    if (this != &other) {
        close();
        path_ = std::move(other.path_);
        name_ = std::move(other.name_);
        parent_ = other.parent_;
        made_ = other.made_;
        native_ = std::exchange(other.native_, kClosed);
    }
    return *this;
}

bool OutputFolder::isOpen() const { return native_ != kClosed; }

std::string OutputFolder::openCreating(const std::filesystem::path& path) {
    if (!path.empty())
        if (std::string problem = createFolders(path); !problem.empty()) return problem;
    return open(path);
}

std::size_t removeAbandonedTemporaryFiles(const std::filesystem::path& folder, std::string_view extension) {
    OutputFolder opened;
    if (!opened.open(folder).empty()) return 0;
    return removeAbandonedTemporaryFiles(opened, extension);
}

}  // namespace qvx

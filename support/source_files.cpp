#include "support/source_files.h"

#include <algorithm>
#include <system_error>

#include "support/utf8_text.h"

namespace qvx {
namespace {

std::string lowerExtension(const std::filesystem::path& path) {
    std::string extension = utf8FromPath(path.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension;
}

}  // namespace

bool isSourceFile(const std::filesystem::path& path) {
    const std::string extension = lowerExtension(path);
    return extension == ".fxb" || extension == ".fxp";
}

bool isBankFile(const std::filesystem::path& path) { return lowerExtension(path) == ".fxb"; }

std::vector<std::filesystem::path> sourceFilesIn(const std::filesystem::path& folder, bool recursive,
                                                 std::string& error) {
    namespace fs = std::filesystem;
    std::vector<fs::path> found;
    std::error_code code;
    auto collect = [&](auto iterator) {
        for (auto end = decltype(iterator){}; !code && iterator != end; iterator.increment(code)) {
            std::error_code typeError;
            if (!iterator->is_directory(typeError) && isSourceFile(iterator->path())) found.push_back(iterator->path());
        }
    };
    if (recursive)
        collect(fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, code));
    else
        collect(fs::directory_iterator(folder, code));
    if (code) error = "cannot read folder: " + code.message();
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace qvx

#include "support/temporary_files.h"

#include <atomic>
#include <random>
#include <system_error>

namespace qvx {

std::string temporaryName(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    static const unsigned processToken = std::random_device{}();
    std::string name = ".";
    name += path.filename().string();
    name += '.';
    name += std::to_string(processToken);
    name += '-';
    name += std::to_string(counter.fetch_add(1));
    name += ".tmp";
    return name;
}

std::string renameIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& path) {
    std::error_code renamed;
    std::filesystem::rename(temporary, path, renamed);
    if (!renamed) return {};
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return "cannot replace file: " + renamed.message();
}

}  // namespace qvx

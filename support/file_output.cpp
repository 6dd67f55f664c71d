#include "support/file_output.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

namespace qvx {
namespace {

// Unique within the process by the counter, and across processes that write
// into the same folder by the random part.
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

std::string reasonFromErrno(const char* what) {
    const int error = errno;
    return error ? std::string(what) + ": " + std::strerror(error) : std::string(what);
}

}  // namespace

std::string writeFileAtomically(const std::filesystem::path& path, std::string_view contents) {
    const std::filesystem::path temporary = path.parent_path() / temporaryName(path);
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return reasonFromErrno("cannot create file");

    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.close();
    std::error_code ignored;
    if (!out) {
        std::string reason = reasonFromErrno("cannot write file");
        std::filesystem::remove(temporary, ignored);
        return reason;
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, path, renamed);
    if (renamed) {
        std::filesystem::remove(temporary, ignored);
        return "cannot replace file: " + renamed.message();
    }
    return {};
}

}  // namespace qvx

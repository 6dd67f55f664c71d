#include "support/file_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/errno_reason.h"

namespace qvx {

StepResult readFileStart(const std::filesystem::path& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) {
    // Opened without blocking, so that a pipe with no writer is refused at
    // once instead of holding the run; the type is checked on the open file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return StepResult::failed(errnoReason("cannot open", errno));
    struct stat info {};
    std::string reason;
    if (::fstat(fd, &info) != 0)
        reason = errnoReason("cannot open", errno);
    else if (S_ISDIR(info.st_mode))
        reason = "is a folder, not a file";
    else if (!S_ISREG(info.st_mode))
        reason = "not a regular file";
    std::size_t filled = 0;
    if (reason.empty()) {
        bytes.resize(maxBytes);
        while (filled < maxBytes) {
            const ssize_t got = ::read(fd, bytes.data() + filled, maxBytes - filled);
            if (got == 0) break;
            if (got < 0) {
                if (errno == EINTR) continue;
                reason = errnoReason("cannot read", errno);
                break;
            }
            filled += static_cast<std::size_t>(got);
        }
        bytes.resize(filled);
    }
    ::close(fd);
    if (!reason.empty()) return StepResult::failed(std::move(reason));
    return {};
}

std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace qvx

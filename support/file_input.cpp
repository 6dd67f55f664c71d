#include "support/file_input.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>

#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "support/errno_reason.h"

namespace qvx {

#ifdef _WIN32

std::string readFileStart(const std::filesystem::path& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error) return "cannot open: " + error.message();
    if (std::filesystem::is_directory(status)) return "is a folder, not a file";
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return errnoReason("cannot open", errno);
    bytes.resize(maxBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(maxBytes));
    if (in.bad()) return "cannot read";
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return {};
}

std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path) {
    // No access rights needed to ask; folders open only with backup semantics.
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!known) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

#else

std::string readFileStart(const std::filesystem::path& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) {
    // Opened without blocking, so that a pipe with no writer is refused at
    // once instead of holding the run; the type is checked on the open file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errnoReason("cannot open", errno);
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
    return reason;
}

std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

#endif

}  // namespace qvx

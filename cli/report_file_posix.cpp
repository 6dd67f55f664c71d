#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "cli/report_file.h"
#include "support/errno_reason.h"
#include "support/file_output.h"

namespace qvx::cli {
namespace {

bool sameFile(const struct stat& a, int fd) {
    struct stat b {};
    return ::fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The error number of the write that failed, or 0.
int writeAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t wrote = ::write(fd, contents.data(), contents.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return wrote == 0 ? EIO : errno;
        contents.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return 0;
}

}  // namespace

std::string writeReportFile(const std::filesystem::path& file, std::string_view document) {
    struct stat named {};
    if (::lstat(file.c_str(), &named) != 0 || S_ISREG(named.st_mode)) return writeFileAtomically(file, document).error;

    // A link is followed (and its missing target made), as ">" does; a FIFO
    // waits for its reader.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return errnoReason("cannot open", errno);
    struct stat target {};
    std::string reason;
    if (::fstat(fd, &target) != 0) {
        reason = errnoReason("cannot open", errno);
    } else if (sameFile(target, STDOUT_FILENO) || sameFile(target, STDERR_FILENO)) {
        // Written through the stream, after what it holds: a second opening
        // of the same file would write over it from the start.
        std::ostream& stream = sameFile(target, STDOUT_FILENO) ? std::cout : std::cerr;
        stream << document << std::flush;
    } else if (S_ISREG(target.st_mode) && ::ftruncate(fd, 0) != 0) {
        reason = errnoReason("cannot write file", errno);
    } else {
        // A reader that went away early is no error, as on standard output.
        if (const int error = writeAll(fd, document); error != 0 && error != EPIPE)
            reason = errnoReason("cannot write file", error);
    }
    if (::close(fd) != 0 && reason.empty() && errno != EINTR) reason = errnoReason("cannot write file", errno);
    return reason;
}

}  // namespace qvx::cli

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "cli/report_file.h"
#include "support/errno_reason.h"
#include "support/file_output.h"
#include "support/native_file.h"

namespace qvx::cli {
namespace {

bool sameFile(const struct stat& a, int fd) {
    struct stat b {};
    return ::fstat(fd, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

StepResult writeReportFile(const std::filesystem::path& file, std::string_view document) {
    struct stat named {};
    if (::lstat(file.c_str(), &named) != 0 || S_ISREG(named.st_mode)) return writeFileAtomically(file, document);

    // A link is followed (and its missing target made), as ">" does; a FIFO
    // waits for its reader.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return StepResult::failed(errnoReason("cannot open", errno));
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
        if (StepResult written = writeAll(fd, document, true); !written.ok()) reason = written.reason();
    }
    if (::close(fd) != 0 && reason.empty() && errno != EINTR) reason = errnoReason("cannot write file", errno);
    if (!reason.empty()) return StepResult::failed(std::move(reason));
    return {};
}

}  // namespace qvx::cli

#include "support/file_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "support/errno_reason.h"
#include "support/temporary_files.h"

namespace qvx {
namespace {

// Writes all of contents; a short write is continued, a failure ends it.
int writeAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t wrote = ::write(fd, contents.data(), contents.size());
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        contents.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return 0;
}

std::string writeThroughTemporary(const std::filesystem::path& path, std::string_view contents) {
    const std::filesystem::path temporary = path.parent_path() / temporaryName(path);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errnoReason("cannot create file", errno);
    int error = writeAll(fd, contents);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return errnoReason("cannot write file", error);
    }
    return renameIntoPlace(temporary, path);
}

#ifdef O_TMPFILE

// A file without a name until it is complete, then linked in under its name:
// nothing half-written is ever visible, and no temporary name has to be
// created. An older file of that name is replaced through a temporary name
// and a rename. Not possible on file systems that cannot make such files,
// where the caller falls back.
enum class Linked { Done, Failed, NotPossible };

Linked writeUnnamedThenLink(const std::filesystem::path& path, std::string_view contents, std::string& reason) {
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Folders that do not exist or cannot be written fail the same way
        // on the fallback, which then names the reason.
        return Linked::NotPossible;
    }
    const int error = writeAll(fd, contents);
    if (error != 0) {
        ::close(fd);
        reason = errnoReason("cannot write file", error);
        return Linked::Failed;
    }
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    std::filesystem::path placed = path;
    int linkError = ::linkat(AT_FDCWD, self, AT_FDCWD, placed.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    if (linkError == EEXIST) {
        placed = folder / temporaryName(path);
        linkError = ::linkat(AT_FDCWD, self, AT_FDCWD, placed.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }
    const int closeError = ::close(fd) == 0 ? 0 : errno;
    if (linkError == ENOSPC || linkError == EDQUOT) {
        reason = errnoReason("cannot write file", linkError);
        return Linked::Failed;
    }
    if (linkError != 0) return Linked::NotPossible;
    if (closeError != 0) {
        // A close that fails after the data went out: the file may be short.
        ::unlink(placed.c_str());
        reason = errnoReason("cannot write file", closeError);
        return Linked::Failed;
    }
    if (placed == path) return Linked::Done;
    reason = renameIntoPlace(placed, path);
    return reason.empty() ? Linked::Done : Linked::Failed;
}

#endif

}  // namespace

std::string writeFileAtomically(const std::filesystem::path& path, std::string_view contents) {
#ifdef O_TMPFILE
    std::string reason;
    switch (writeUnnamedThenLink(path, contents, reason)) {
    case Linked::Done: return {};
    case Linked::Failed: return reason;
    case Linked::NotPossible: break;
    }
#endif
    return writeThroughTemporary(path, contents);
}

}  // namespace qvx

#include "support/file_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "support/errno_reason.h"
#include "support/temporary_files.h"

// A temporary file is locked (flock) by its writer from before it has its
// name until after it is renamed, so that another run sweeping the folder
// can tell it from one whose writer is gone: the kernel drops the lock of a
// process that ends, however it ends.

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

enum class Existing { None, Same, Different };

// An older file that is to be replaced stays open until the new one has
// taken its name: freeing its blocks then happens when this process closes
// it, not inside the rename, where the folder is locked for every other
// writer (ext4 frees a file's blocks slowly on disks that discard them).
class OlderFile {
public:
    OlderFile() = default;
    ~OlderFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OlderFile(const OlderFile&) = delete;
    OlderFile& operator=(const OlderFile&) = delete;
    int fd() const { return fd_; }
    void hold(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

// Whether path names a regular file that holds exactly contents, read in one
// go. Anything that cannot be read as such (a link, a folder, a pipe, an
// unreadable file) counts as different: the write replaces it, or says why not.
Existing compareWithExisting(const std::filesystem::path& path, std::string_view contents, OlderFile& older) {
    older.hold(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (older.fd() < 0) return errno == ENOENT ? Existing::None : Existing::Different;
    struct stat info {};
    if (::fstat(older.fd(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) != contents.size())
        return Existing::Different;
    const std::unique_ptr<char[]> held(new char[contents.size()]);
    std::size_t filled = 0;
    while (filled < contents.size()) {
        const ssize_t got = ::read(older.fd(), held.get() + filled, contents.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return filled == contents.size() && std::memcmp(held.get(), contents.data(), filled) == 0 ? Existing::Same
                                                                                              : Existing::Different;
}

// Closes fd, keeping its lock through a duplicate; a close that fails after
// the data went out means that the file may be short.
int closeKeepingLock(int fd, int& lockHolder) {
    lockHolder = ::dup(fd);
    return ::close(fd) == 0 ? 0 : errno;
}

void releaseLock(int& lockHolder) {
    if (lockHolder >= 0) ::close(lockHolder);
    lockHolder = -1;
}

std::string writeThroughTemporary(const std::filesystem::path& path, std::string_view contents) {
    TemporaryFileScope scope;
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        temporary = path.parent_path() / temporaryName(path);
#ifdef O_EXLOCK
        constexpr int kLockedAtOnce = O_EXLOCK;  // created and locked in one step
#else
        constexpr int kLockedAtOnce = 0;
#endif
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | kLockedAtOnce, 0666);
        if (fd < 0) return errnoReason("cannot create file", errno);
        scope.named(temporary);
        ::flock(fd, LOCK_EX);
        // Between its creation and the lock another run may have taken the
        // new file for an abandoned one and removed it: then take another name.
        struct stat info {};
        if (::fstat(fd, &info) == 0 && info.st_nlink == 0) {
            ::close(fd);
            fd = -1;
            scope.unnamed();
        }
    }
    if (fd < 0) return "cannot create file: its temporary file was removed";
    int error = writeAll(fd, contents);
    int lockHolder = -1;
    const int closeError = closeKeepingLock(fd, lockHolder);
    if (error == 0) error = closeError;
    std::string reason;
    if (error != 0) {
        ::unlink(temporary.c_str());
        reason = errnoReason("cannot write file", error);
    } else {
        reason = renameIntoPlace(temporary, path);
    }
    scope.unnamed();
    releaseLock(lockHolder);
    return reason;
}

#ifdef O_TMPFILE

// A file without a name until it is complete, then linked in under its name:
// nothing half-written is ever visible, and a new file needs no temporary
// name. An older file of that name is replaced through a temporary name and
// a rename. Not possible on file systems that cannot make such files, where
// the caller falls back.
enum class Linked { Done, Failed, NotPossible };

Linked writeUnnamedThenLink(const std::filesystem::path& path, std::string_view contents, bool replacing,
                            std::string& reason) {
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
    int linkError = EEXIST;
    if (!replacing) linkError = ::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    if (linkError == 0) {
        if (::close(fd) == 0) return Linked::Done;
        reason = errnoReason("cannot write file", errno);
        ::unlink(path.c_str());
        return Linked::Failed;
    }
    if (linkError != EEXIST) {
        ::close(fd);
        if (linkError != ENOSPC && linkError != EDQUOT) return Linked::NotPossible;
        reason = errnoReason("cannot write file", linkError);
        return Linked::Failed;
    }

    ::flock(fd, LOCK_EX);
    TemporaryFileScope scope;
    const std::filesystem::path temporary = folder / temporaryName(path);
    linkError = ::linkat(AT_FDCWD, self, AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    if (linkError != 0) {
        ::close(fd);
        if (linkError != ENOSPC && linkError != EDQUOT) return Linked::NotPossible;
        reason = errnoReason("cannot write file", linkError);
        return Linked::Failed;
    }
    scope.named(temporary);
    int lockHolder = -1;
    if (const int closeError = closeKeepingLock(fd, lockHolder)) {
        ::unlink(temporary.c_str());
        reason = errnoReason("cannot write file", closeError);
    } else {
        reason = renameIntoPlace(temporary, path);
    }
    scope.unnamed();
    releaseLock(lockHolder);
    return reason.empty() ? Linked::Done : Linked::Failed;
}

#endif

}  // namespace

FileWriteResult writeFileAtomically(const std::filesystem::path& path, std::string_view contents) {
    OlderFile older;
    const Existing existing = compareWithExisting(path, contents, older);
    if (existing == Existing::Same) return {true, {}};
#ifdef O_TMPFILE
    std::string reason;
    switch (writeUnnamedThenLink(path, contents, existing == Existing::Different, reason)) {
    case Linked::Done: return {};
    case Linked::Failed: return {false, reason};
    case Linked::NotPossible: break;
    }
#endif
    return {false, writeThroughTemporary(path, contents)};
}

std::size_t removeAbandonedTemporaryFiles(const std::filesystem::path& folder, std::string_view extension) {
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!listing) return 0;
    const int folderFd = ::dirfd(listing);
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (!isTemporaryName(entry->d_name, extension)) continue;
        // Only a regular file, looked at without following links, and only
        // while nobody holds its lock.
        struct stat named {};
        if (::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) continue;
        const int fd = ::openat(folderFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) continue;
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlinkat(folderFd, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(listing);
    return removed;
}

}  // namespace qvx

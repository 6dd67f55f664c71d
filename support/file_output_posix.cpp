#include "support/file_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "support/errno_reason.h"
#include "support/temporary_files.h"
#include "support/utf8_text.h"

// Every file is made, compared, renamed and removed relative to the open
// folder it belongs in (openat, linkat, renameat, unlinkat), never by a path
// that could lead elsewhere by the time it is used.
//
// A temporary file is locked (flock) by its writer from before it has a
// name the sweep takes until after it is renamed, so that another run
// sweeping the folder can tell it from one whose writer is gone: the kernel
// drops the lock of a process that ends, however it ends.

namespace qvx {

void OutputFolder::close() {
    if (native_ >= 0) ::close(native_);
    native_ = -1;
}

namespace {

// A folder that can be entered but not read (-wx) is still written into;
// only its listing is then unknown.
int openFolderAt(int at, const char* name, int extraFlags) {
    const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extraFlags);
#ifdef O_PATH
    if (fd < 0 && errno == EACCES) return ::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC | extraFlags);
#endif
    return fd;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

std::string OutputFolder::open(const std::filesystem::path& path) {
    close();
    path_ = path;
    native_ = openFolderAt(AT_FDCWD, path.empty() ? "." : path.c_str(), 0);
    return native_ >= 0 ? std::string() : errnoReason("cannot open folder", errno);
}

std::string OutputFolder::openSubfolder(const OutputFolder& parent, const std::filesystem::path& name,
                                        const std::filesystem::path& path) {
    close();
    path_ = path;
    name_ = name;
    parent_ = &parent;
    made_ = ::mkdirat(parent.native_, name.c_str(), 0777) == 0;
    const int madeError = made_ ? 0 : errno;
    native_ = openFolderAt(parent.native_, name.c_str(), O_NOFOLLOW);
    if (native_ >= 0) return {};
    const int openError = errno;
    struct stat entry {};
    if (::fstatat(parent.native_, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(entry.st_mode)) return utf8FromPath(path) + " is a link; not followed";
        if (!S_ISDIR(entry.st_mode)) return utf8FromPath(path) + " is not a folder";
    }
    return errnoReason("cannot create folder", madeError != 0 && madeError != EEXIST ? madeError : openError);
}

bool OutputFolder::stillInPlace() const {
    struct stat opened {};
    struct stat named {};
    if (native_ < 0 || ::fstat(native_, &opened) != 0 || opened.st_nlink == 0) return false;
    const int found = parent_ ? ::fstatat(parent_->native_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW)
                              : ::stat(path_.empty() ? "." : path_.c_str(), &named);
    return found == 0 && sameFile(opened, named) && (!parent_ || parent_->stillInPlace());
}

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
        if (native_ >= 0) ::close(native_);
    }
    OlderFile(const OlderFile&) = delete;
    OlderFile& operator=(const OlderFile&) = delete;
    int fd() const { return native_; }
    void hold(int fd) {
        if (native_ >= 0) ::close(native_);
        native_ = fd;
    }

private:
    int native_ = -1;
};

// Whether name in folder is a regular file that holds exactly contents, read
// in one go. Anything that cannot be read as such (a link, a folder, a pipe,
// an unreadable file) counts as different: the write replaces it, or says
// why not.
Existing compareWithExisting(int folder, const char* name, std::string_view contents, OlderFile& older) {
    older.hold(::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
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

// Moves a finished temporary file into place, replacing an older file; on
// failure the temporary file is removed.
std::string renameIntoPlace(int folder, const char* temporary, const char* name) {
    if (::renameat(folder, temporary, folder, name) == 0) return {};
    const int error = errno;
    ::unlinkat(folder, temporary, 0);
    return errnoReason("cannot replace file", error);
}

// Creates the temporary file locked, so that the sweep of another run never
// takes it from a live writer: in one step where the system can, otherwise
// under a name the sweep passes by, renamed once it is locked. Should a
// sweep take it all the same (one made long ago and held back since), the
// writer sees that its file lost its name and starts again under a new one.
int createLockedTemporary(const OutputFolder& folder, const std::filesystem::path& name,
                          std::filesystem::path& temporary, TemporaryFileScope& scope, int& error) {
    const int at = folder.descriptor();
#ifdef O_EXLOCK
    temporary = temporaryName(name);
    scope.named(folder, temporary);
    const int fd = ::openat(at, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_EXLOCK, 0666);
    error = fd < 0 ? errno : 0;
    if (fd < 0) scope.unnamed();
    return fd;
#else
    constexpr int kTries = 4;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        temporary = temporaryName(name);
        const std::filesystem::path unlocked = notYetLockedName(temporary);
        scope.named(folder, unlocked);
        const int fd = ::openat(at, unlocked.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = errno;
            scope.unnamed();
            return -1;
        }
        ::flock(fd, LOCK_EX);
        if (::renameat(at, unlocked.c_str(), at, temporary.c_str()) == 0) {
            scope.named(folder, temporary);
            struct stat opened {};
            struct stat named {};
            if (::fstat(fd, &opened) == 0 && ::fstatat(at, temporary.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                sameFile(opened, named)) {
                error = 0;
                return fd;
            }
        } else if (errno != ENOENT) {
            error = errno;
            ::unlinkat(at, unlocked.c_str(), 0);
            ::close(fd);
            scope.unnamed();
            return -1;
        }
        ::close(fd);  // swept meanwhile: its name is gone
    }
    error = EAGAIN;
    scope.unnamed();
    return -1;
#endif
}

std::string writeThroughTemporary(const OutputFolder& folder, const std::filesystem::path& name,
                                  std::string_view contents) {
    TemporaryFileScope scope;
    std::filesystem::path temporary;
    int error = 0;
    const int fd = createLockedTemporary(folder, name, temporary, scope, error);
    if (fd < 0) return errnoReason("cannot create file", error);
    error = writeAll(fd, contents);
    int lockHolder = -1;
    const int closeError = closeKeepingLock(fd, lockHolder);
    if (error == 0) error = closeError;
    std::string reason;
    if (error != 0) {
        ::unlinkat(folder.descriptor(), temporary.c_str(), 0);
        reason = errnoReason("cannot write file", error);
    } else {
        reason = renameIntoPlace(folder.descriptor(), temporary.c_str(), name.c_str());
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
enum class Linked { Done, Unchanged, Failed, NotPossible };

Linked writeUnnamedThenLink(const OutputFolder& folder, const std::filesystem::path& name, std::string_view contents,
                            Existing existing, OlderFile& older, std::string& reason) {
    const int at = folder.descriptor();
    const int fd = ::openat(at, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Folders that cannot be written fail the same way on the fallback,
        // which then names the reason.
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
    if (existing == Existing::None)
        linkError = ::linkat(AT_FDCWD, self, at, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    if (linkError == 0) {
        if (::close(fd) == 0) return Linked::Done;
        reason = errnoReason("cannot write file", errno);
        ::unlinkat(at, name.c_str(), 0);
        return Linked::Failed;
    }
    if (linkError != EEXIST) {
        ::close(fd);
        if (linkError != ENOSPC && linkError != EDQUOT) return Linked::NotPossible;
        reason = errnoReason("cannot write file", linkError);
        return Linked::Failed;
    }
    if (existing == Existing::None) {
        // A file of this name appeared after the folder was listed (or, on
        // a folder that tells case apart from nothing, one of another case
        // is there): looked at as any older file.
        if (compareWithExisting(at, name.c_str(), contents, older) == Existing::Same) {
            ::close(fd);
            return Linked::Unchanged;
        }
    }

    ::flock(fd, LOCK_EX);
    TemporaryFileScope scope;
    const std::filesystem::path temporary = temporaryName(name);
    scope.named(folder, temporary);
    linkError = ::linkat(AT_FDCWD, self, at, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    if (linkError != 0) {
        scope.unnamed();
        ::close(fd);
        if (linkError != ENOSPC && linkError != EDQUOT) return Linked::NotPossible;
        reason = errnoReason("cannot write file", linkError);
        return Linked::Failed;
    }
    int lockHolder = -1;
    if (const int closeError = closeKeepingLock(fd, lockHolder)) {
        ::unlinkat(at, temporary.c_str(), 0);
        reason = errnoReason("cannot write file", closeError);
    } else {
        reason = renameIntoPlace(at, temporary.c_str(), name.c_str());
    }
    scope.unnamed();
    releaseLock(lockHolder);
    return reason.empty() ? Linked::Done : Linked::Failed;
}

#endif

}  // namespace

FileWriteResult writeFileAtomically(const OutputFolder& folder, const FolderListing& listing,
                                    const std::filesystem::path& name, std::string_view contents) {
    OlderFile older;
    Existing existing = Existing::None;
    if (listing.mayHold(name)) {
        existing = compareWithExisting(folder.descriptor(), name.c_str(), contents, older);
        if (existing == Existing::Same) return {true, {}};
    }
#ifdef O_TMPFILE
    std::string reason;
    switch (writeUnnamedThenLink(folder, name, contents, existing, older, reason)) {
    case Linked::Done: return {};
    case Linked::Unchanged: return {true, {}};
    case Linked::Failed: return {false, reason};
    case Linked::NotPossible: break;
    }
#endif
    // A named temporary file replaces whatever holds the name by then, so
    // a file that appeared after the listing is looked at first.
    if (existing == Existing::None && listing.known) {
        if (compareWithExisting(folder.descriptor(), name.c_str(), contents, older) == Existing::Same)
            return {true, {}};
    }
    return {false, writeThroughTemporary(folder, name, contents)};
}

FileWriteResult writeFileAtomically(const std::filesystem::path& path, std::string_view contents) {
    OutputFolder folder;
    if (std::string problem = folder.open(path.parent_path()); !problem.empty()) {
        const int error = errno;
        return {false, errnoReason("cannot create file", error)};
    }
    return writeFileAtomically(folder, FolderListing{}, path.filename(), contents);
}

std::size_t removeAbandonedTemporaryFiles(const OutputFolder& folder, std::string_view extension,
                                          FolderListing* listing) {
    if (listing) *listing = {};
    const int listed = ::openat(folder.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0) ::close(listed);
        return 0;
    }
    const int folderFd = folder.descriptor();
    std::size_t removed = 0;
    const std::time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(entries)) {
        const bool notYetLocked = isNotYetLockedName(entry->d_name, extension);
        if (!notYetLocked && !isTemporaryName(entry->d_name, extension)) {
            if (listing) listing->names.emplace(entry->d_name);
            continue;
        }
        // Only a regular file, looked at without following links, and only
        // while nobody holds its lock; one not yet locked only when it is
        // old, as its writer is gone.
        struct stat named {};
        if (::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) continue;
        if (notYetLocked && now - named.st_mtime < kNotYetLockedAgeSeconds) continue;
        const int fd = ::openat(folderFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) continue;
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && sameFile(opened, named) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlinkat(folderFd, entry->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    if (listing) listing->known = true;
    ::closedir(entries);
    return removed;
}

void removeTemporaryFile(const OutputFolder& folder, const std::filesystem::path& name) {
    ::unlinkat(folder.descriptor(), name.c_str(), 0);
}

}  // namespace qvx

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
#include "support/file_output_steps.h"
#include "support/native_file.h"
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
//
// Where the system can make a file without a name (Linux's O_TMPFILE), a
// new file is written so and then linked in under its name: nothing
// half-written is ever visible, and a new file needs no temporary name.
// QVX_PORTABLE_FILE_CALLS leaves out the calls that only Linux has
// (O_TMPFILE, O_PATH), as macOS and the BSDs lack them, so that the way
// they take is built and tested on Linux too.
#if !defined(QVX_PORTABLE_FILE_CALLS)
#if defined(O_TMPFILE)
#define QVX_UNNAMED_FILES 1
#endif
#if defined(O_PATH)
#define QVX_PATH_ONLY_FOLDERS 1
#endif
#endif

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
#ifdef QVX_PATH_ONLY_FOLDERS
    if (fd < 0 && errno == EACCES) return ::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC | extraFlags);
#endif
    return fd;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

StepResult OutputFolder::open(const std::filesystem::path& path) {
    close();
    path_ = path;
    native_ = openFolderAt(AT_FDCWD, path.empty() ? "." : path.c_str(), 0);
    return native_ >= 0 ? StepResult() : StepResult::failed(errnoReason("cannot open folder", errno));
}

StepResult OutputFolder::openSubfolder(const OutputFolder& parent, const std::filesystem::path& name,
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
        if (S_ISLNK(entry.st_mode)) return StepResult::failed(utf8FromPath(path) + " is a link; not followed");
        if (!S_ISDIR(entry.st_mode)) return StepResult::failed(utf8FromPath(path) + " is not a folder");
    }
    return StepResult::failed(
        errnoReason("cannot create folder", madeError != 0 && madeError != EEXIST ? madeError : openError));
}

bool OutputFolder::stillInPlace() const {
    struct stat opened {};
    struct stat named {};
    if (native_ < 0 || ::fstat(native_, &opened) != 0 || opened.st_nlink == 0) return false;
    const int found = parent_ ? ::fstatat(parent_->native_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW)
                              : ::stat(path_.empty() ? "." : path_.c_str(), &named);
    return found == 0 && sameFile(opened, named) && (!parent_ || parent_->stillInPlace());
}

namespace file_steps {

void OlderFile::hold(int fd) {
    if (native_ >= 0) ::close(native_);
    native_ = fd;
}

Existing compareWithExisting(const OutputFolder& folder, const std::filesystem::path& name, std::string_view contents,
                             OlderFile& older) {
    const int fd =
        ::openat(folder.descriptor(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    const int error = errno;
    older.hold(fd);
    if (fd < 0) return error == ENOENT ? Existing::None : Existing::Different;
    struct stat info {};
    if (::fstat(older.native(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) != contents.size())
        return Existing::Different;
    const std::unique_ptr<char[]> held(new char[contents.size()]);
    std::size_t filled = 0;
    while (filled < contents.size()) {
        const ssize_t got = ::read(older.native(), held.get() + filled, contents.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return filled == contents.size() && std::memcmp(held.get(), contents.data(), filled) == 0 ? Existing::Same
                                                                                              : Existing::Different;
}

namespace {

// Closes fd, keeping its lock through a duplicate; a close that fails after
// the data went out means that the file may be short.
StepResult closeKeepingLock(int& fd, int& lockHolder) {
    lockHolder = ::dup(fd);
    const int closed = ::close(fd);
    fd = -1;
    return closed == 0 ? StepResult() : StepResult::failed(errnoReason("cannot write file", errno));
}

}  // namespace

NewFile::~NewFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!placed_ && !temporary_.empty()) ::unlinkat(folder_.descriptor(), temporary_.c_str(), 0);
    if (scope_) scope_->unnamed();
    if (lockHolder_ >= 0) ::close(lockHolder_);
}

// Creates the temporary file locked, so that the sweep of another run never
// takes it from a live writer: in one step where the system can, otherwise
// under a name the sweep passes by, renamed once it is locked. Should a
// sweep take it all the same (one made long ago and held back since), the
// writer sees that its file lost its name and starts again under a new one.
// Written and closed, its lock kept, it waits for moveIntoPlace.
StepResult NewFile::createNamed(const std::filesystem::path& name) {
    const int at = folder_.descriptor();
    scope_.emplace();
#ifdef O_EXLOCK
    temporary_ = temporaryName(name);
    scope_->named(folder_, temporary_);
    fd_ = ::openat(at, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_EXLOCK, 0666);
    if (fd_ < 0) {
        const int error = errno;
        temporary_.clear();
        return StepResult::failed(errnoReason("cannot create file", error));
    }
#else
    constexpr int kTries = 4;
    for (int attempt = 0; attempt < kTries && fd_ < 0; ++attempt) {
        const std::filesystem::path temporary = temporaryName(name);
        const std::filesystem::path unlocked = notYetLockedName(temporary);
        scope_->named(folder_, unlocked);
        const int fd = ::openat(at, unlocked.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return StepResult::failed(errnoReason("cannot create file", errno));
        ::flock(fd, LOCK_EX);
        if (::renameat(at, unlocked.c_str(), at, temporary.c_str()) == 0) {
            scope_->named(folder_, temporary);
            struct stat opened {};
            struct stat named {};
            if (::fstat(fd, &opened) == 0 && ::fstatat(at, temporary.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                sameFile(opened, named)) {
                fd_ = fd;
                temporary_ = temporary;
                break;
            }
        } else if (errno != ENOENT) {
            const int error = errno;
            ::unlinkat(at, unlocked.c_str(), 0);
            ::close(fd);
            return StepResult::failed(errnoReason("cannot create file", error));
        }
        ::close(fd);  // swept meanwhile: its name is gone
    }
    if (fd_ < 0) return StepResult::failed(errnoReason("cannot create file", EAGAIN));
#endif
    if (StepResult written = writeAll(fd_, contents_); !written.ok()) return written;
    return closeKeepingLock(fd_, lockHolder_);
}

StepResult NewFile::create(const std::filesystem::path& name, std::string_view contents) {
    contents_ = contents;
#ifdef QVX_UNNAMED_FILES
    fd_ = ::openat(folder_.descriptor(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // Folders that cannot be written fail the same way on the named way,
    // which then names the reason.
    if (fd_ >= 0) return writeAll(fd_, contents);
#endif
    return createNamed(name);
}

#ifdef QVX_UNNAMED_FILES
namespace {

// A file system that was full is a reason; any other failure to link an
// unnamed file (no /proc, a file system that cannot) takes the named way.
bool outOfSpace(int error) { return error == ENOSPC || error == EDQUOT; }

int linkUnnamed(int fd, int folder, const std::filesystem::path& name) {
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, self, folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

}  // namespace
#endif

StepResult NewFile::linkIfFree([[maybe_unused]] const std::filesystem::path& name, bool& placed) {
    placed = false;
#ifdef QVX_UNNAMED_FILES
    if (temporary_.empty()) {
        const int error = linkUnnamed(fd_, folder_.descriptor(), name);
        if (error == 0) {
            placed = placed_ = true;
            const int closed = ::close(fd_);
            fd_ = -1;
            if (closed == 0) return {};
            StepResult failed = StepResult::failed(errnoReason("cannot write file", errno));
            ::unlinkat(folder_.descriptor(), name.c_str(), 0);
            return failed;
        }
        if (error == EEXIST) return {};
        ::close(fd_);
        fd_ = -1;
        if (outOfSpace(error)) return StepResult::failed(errnoReason("cannot write file", error));
        return createNamed(name);
    }
#endif
    // A named file is renamed into place, which replaces what holds the name.
    return {};
}

StepResult NewFile::moveIntoPlace(const std::filesystem::path& name) {
    const int at = folder_.descriptor();
    if (::renameat(at, temporary_.c_str(), at, name.c_str()) != 0)
        return StepResult::failed(errnoReason("cannot replace file", errno));  // the temporary file goes with this
    placed_ = true;
    return {};
}

StepResult NewFile::replace(const std::filesystem::path& name) {
#ifdef QVX_UNNAMED_FILES
    if (temporary_.empty()) {
        // Locked before it has a name that a sweep takes, then linked under
        // that name and renamed over the older file.
        ::flock(fd_, LOCK_EX);
        scope_.emplace();
        const std::filesystem::path temporary = temporaryName(name);
        scope_->named(folder_, temporary);
        const int error = linkUnnamed(fd_, folder_.descriptor(), temporary);
        if (error != 0) {
            scope_->unnamed();
            ::close(fd_);
            fd_ = -1;
            if (outOfSpace(error)) return StepResult::failed(errnoReason("cannot write file", error));
            if (StepResult created = createNamed(name); !created.ok()) return created;
            return moveIntoPlace(name);
        }
        temporary_ = temporary;
        if (StepResult closed = closeKeepingLock(fd_, lockHolder_); !closed.ok()) return closed;
    }
#endif
    return moveIntoPlace(name);
}

StepResult openFolderOf(const std::filesystem::path& path, OutputFolder& folder) {
    if (folder.open(path.parent_path()).ok()) return {};
    return StepResult::failed(errnoReason("cannot create file", errno));
}

bool listFolder(const OutputFolder& folder, const std::function<void(const FolderEntry&)>& each) {
    const int listed = ::openat(folder.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0) ::close(listed);
        return false;
    }
    // Whether a name is a plain file is looked at by removeIfAbandoned,
    // without following links.
    while (const dirent* entry = ::readdir(entries)) each(FolderEntry{entry->d_name, entry->d_name, true});
    ::closedir(entries);
    return true;
}

bool removeIfAbandoned(const OutputFolder& folder, const FolderEntry& entry, bool notYetLocked) {
    // Only a regular file, looked at without following links, and only
    // while nobody holds its lock.
    const int at = folder.descriptor();
    struct stat named {};
    if (::fstatat(at, entry.name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)) return false;
    if (notYetLocked && std::time(nullptr) - named.st_mtime < kNotYetLockedAgeSeconds) return false;
    const int fd = ::openat(at, entry.name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat opened {};
    const bool removed = ::fstat(fd, &opened) == 0 && sameFile(opened, named) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                         ::unlinkat(at, entry.name, 0) == 0;
    ::close(fd);
    return removed;
}

}  // namespace file_steps

void removeTemporaryFile(const OutputFolder& folder, const std::filesystem::path& name) {
    ::unlinkat(folder.descriptor(), name.c_str(), 0);
}

}  // namespace qvx

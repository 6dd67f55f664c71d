// Loaded into qvxconvert (LD_PRELOAD) to make it run as on a file system that
// cannot make unnamed files: an open with O_TMPFILE fails as it does there.
// Each new named file is also held back for a moment right after it is
// made, so that whatever a writer does before it locks the file happens
// while the sweeps of other runs look on.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

namespace {

using OpenAt = int (*)(int, const char*, int, ...);
using Open = int (*)(const char*, int, ...);

bool refused(int flags) {
    if ((flags & O_TMPFILE) != O_TMPFILE) return false;
    errno = EOPNOTSUPP;
    return true;
}

int heldBack(int fd, int flags) {
    if (fd >= 0 && (flags & O_CREAT) && (flags & O_EXCL)) usleep(3000);
    return fd;
}

int openAtWithoutTmpfile(const char* real, int folder, const char* name, int flags, mode_t mode) {
    if (refused(flags)) return -1;
    const auto original = reinterpret_cast<OpenAt>(dlsym(RTLD_NEXT, real));
    return heldBack(original(folder, name, flags, mode), flags);
}

int openWithoutTmpfile(const char* real, const char* name, int flags, mode_t mode) {
    if (refused(flags)) return -1;
    const auto original = reinterpret_cast<Open>(dlsym(RTLD_NEXT, real));
    return heldBack(original(name, flags, mode), flags);
}

mode_t modeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" int openat(int folder, const char* name, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openAtWithoutTmpfile("openat", folder, name, flags, mode);
}

extern "C" int openat64(int folder, const char* name, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openAtWithoutTmpfile("openat64", folder, name, flags, mode);
}

extern "C" int open(const char* name, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openWithoutTmpfile("open", name, flags, mode);
}

extern "C" int open64(const char* name, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openWithoutTmpfile("open64", name, flags, mode);
}

// A full disk for a program run with this library in LD_PRELOAD: writes into
// regular files succeed until QVX_FULL_AFTER_BYTES bytes are written in all,
// then come up short and fail with ENOSPC, as on a file system that has run
// out of room. Standard output and error, and writes to pipes, terminals and
// devices, pass untouched, so the program's messages still arrive.

#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

std::atomic<long long> bytesLeft{-1};  // -1: not read from the environment yet

bool isRegularFile(int fd) {
    if (fd <= 2) return false;
    struct stat status {};
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

long long readBudget() {
    const char* text = std::getenv("QVX_FULL_AFTER_BYTES");
    return text ? std::atoll(text) : 0;
}

// How many of `wanted` bytes fit; 0 sets ENOSPC.
std::size_t claim(std::size_t wanted) {
    long long left = bytesLeft.load();
    if (left < 0) {
        long long expected = -1;
        bytesLeft.compare_exchange_strong(expected, readBudget());
        left = bytesLeft.load();
    }
    for (;;) {
        const long long granted = left < static_cast<long long>(wanted) ? left : static_cast<long long>(wanted);
        if (bytesLeft.compare_exchange_weak(left, left - granted)) {
            if (granted == 0) errno = ENOSPC;
            return static_cast<std::size_t>(granted);
        }
    }
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
    static const auto real = next<ssize_t (*)(int, const void*, std::size_t)>("write");
    if (size == 0 || !isRegularFile(fd)) return real(fd, data, size);
    const std::size_t granted = claim(size);
    return granted == 0 ? -1 : real(fd, data, granted);
}

extern "C" ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) {
    static const auto real = next<ssize_t (*)(int, const void*, std::size_t, off_t)>("pwrite");
    if (size == 0 || !isRegularFile(fd)) return real(fd, data, size, offset);
    const std::size_t granted = claim(size);
    return granted == 0 ? -1 : real(fd, data, granted, offset);
}

extern "C" ssize_t pwrite64(int fd, const void* data, std::size_t size, off_t offset) {
    return pwrite(fd, data, size, offset);
}

// Vectors are written one buffer at a time, which a caller must accept of
// writev as of any short write.
extern "C" ssize_t writev(int fd, const struct iovec* buffers, int count) {
    static const auto real = next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    if (!isRegularFile(fd)) return real(fd, buffers, count);
    for (int i = 0; i < count; ++i)
        if (buffers[i].iov_len > 0) return write(fd, buffers[i].iov_base, buffers[i].iov_len);
    return 0;
}

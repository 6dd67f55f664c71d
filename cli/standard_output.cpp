#include "cli/standard_output.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace qvx::cli {
namespace {

constexpr int kStandardOutputFd = 1;
constexpr int kExitIncomplete = 1;

long writeSome(const char* data, std::size_t size) {
#ifdef _WIN32
    return _write(kStandardOutputFd, data, static_cast<unsigned>(size < (1u << 30) ? size : 1u << 30));
#else
    return static_cast<long>(::write(kStandardOutputFd, data, size));
#endif
}

}  // namespace

StandardOutput::StandardOutput() : previous_(std::cout.rdbuf(this)) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

StandardOutput::~StandardOutput() {
    drain();
    std::cout.rdbuf(previous_);
}

int StandardOutput::finish(int status) {
    std::cout.flush();
    drain();
    if (error_ == 0 || error_ == EPIPE) return status;
    std::cerr << "qvxconvert: write error: " << std::strerror(error_) << '\n';
    return kExitIncomplete;
}

StandardOutput::int_type StandardOutput::overflow(int_type c) {
    drain();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize StandardOutput::xsputn(const char* data, std::streamsize size) {
    const auto count = static_cast<std::size_t>(size);
    if (count > static_cast<std::size_t>(epptr() - pptr())) {
        drain();
        if (count >= buffer_.size()) {
            writeOut(data, count);
            return size;
        }
    }
    std::memcpy(pptr(), data, count);
    pbump(static_cast<int>(count));
    return size;
}

int StandardOutput::sync() {
    drain();
    return 0;
}

void StandardOutput::drain() {
    writeOut(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

// After a failure the rest is dropped: the error is what is reported.
void StandardOutput::writeOut(const char* data, std::size_t size) {
    while (size > 0 && error_ == 0) {
        const long wrote = writeSome(data, size);
        if (wrote <= 0) {
            if (wrote == 0 || errno != EINTR) error_ = wrote == 0 ? EIO : errno;
            continue;
        }
        data += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
}

}  // namespace qvx::cli

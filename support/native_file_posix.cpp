#include "support/native_file.h"

#include <unistd.h>

#include <cerrno>

namespace qvx {

StepResult writeAll(int fd, std::string_view contents, bool readerMayLeave) {
    while (!contents.empty()) {
        const ssize_t wrote = ::write(fd, contents.data(), contents.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            const int error = wrote == 0 ? EIO : errno;
            if (readerMayLeave && error == EPIPE) return {};
            return StepResult::failed(errnoReason("cannot write file", error));
        }
        contents.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return {};
}

}  // namespace qvx

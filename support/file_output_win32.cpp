#include "support/file_output.h"

#include <cerrno>
#include <fstream>
#include <system_error>

#include "support/errno_reason.h"
#include "support/temporary_files.h"

namespace qvx {

std::string writeFileAtomically(const std::filesystem::path& path, std::string_view contents) {
    const std::filesystem::path temporary = path.parent_path() / temporaryName(path);
    errno = 0;
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return errnoReason("cannot create file", errno);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    out.close();
    if (!out) {
        std::string reason = errnoReason("cannot write file", errno);
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return reason;
    }
    return renameIntoPlace(temporary, path);
}

}  // namespace qvx

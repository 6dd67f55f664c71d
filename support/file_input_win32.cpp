#include "support/file_input.h"

#include <windows.h>

#include <cerrno>
#include <fstream>

#include "support/errno_reason.h"

namespace qvx {

StepResult readFileStart(const std::filesystem::path& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error) return StepResult::failed("cannot open: " + error.message());
    if (std::filesystem::is_directory(status)) return StepResult::failed("is a folder, not a file");
    if (!std::filesystem::is_regular_file(status)) return StepResult::failed("not a regular file");
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) return StepResult::failed(errnoReason("cannot open", errno));
    bytes.resize(maxBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(maxBytes));
    if (in.bad()) return StepResult::failed("cannot read");
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return {};
}

std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path) {
    // No access rights needed to ask; folders open only with backup semantics.
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!known) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace qvx

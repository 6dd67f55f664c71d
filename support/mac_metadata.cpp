#include "support/mac_metadata.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <system_error>

#include "support/utf8_text.h"

namespace qvx {
namespace {

constexpr std::array<std::uint8_t, 4> kAppleDoubleSignature = {0x00, 0x05, 0x16, 0x07};

}  // namespace

bool hasAppleDoubleName(std::string_view fileName) { return fileName.size() > 2 && fileName.substr(0, 2) == "._"; }

bool startsAsAppleDouble(const std::uint8_t* data, std::size_t size) {
    return size >= kAppleDoubleSignature.size() &&
           std::equal(kAppleDoubleSignature.begin(), kAppleDoubleSignature.end(), data);
}

bool isAppleDoubleFile(const std::filesystem::path& path) {
    if (!hasAppleDoubleName(utf8FromPath(path.filename()))) return false;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::array<std::uint8_t, kAppleDoubleSignature.size()> start{};
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(start.data()), static_cast<std::streamsize>(start.size()));
    return file.gcount() == static_cast<std::streamsize>(start.size()) &&
           startsAsAppleDouble(start.data(), start.size());
}

bool isInMacMetadataFolder(std::string_view entryName) {
    for (std::size_t start = 0; start < entryName.size();) {
        const std::size_t end = entryName.find('/', start);
        if (end == std::string_view::npos) return false;  // the last step is the file itself
        if (entryName.substr(start, end - start) == kMacMetadataFolder) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace qvx

#include "support/patch_file_names.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "support/ascii_text.h"
#include "support/file_name_cleaning.h"

namespace qvx {
namespace {

bool isWindowsDeviceName(std::string_view name) {
    static constexpr std::array<std::string_view, 4> kPlain = {"con", "prn", "aux", "nul"};
    const std::string lower = asciiLower(name);
    if (std::find(kPlain.begin(), kPlain.end(), lower) != kPlain.end()) return true;
    return lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) && lower[3] >= '1' &&
           lower[3] <= '9';
}

}  // namespace

std::string programFileName(std::string_view storedName, int programNumber) {
    std::array<char, kNameBufferSize> work{};
    const std::size_t length = std::min(storedName.size(), kNameBufferSize - 1);
    std::memcpy(work.data(), storedName.data(), length);
    cleanFileName(work.data());
    trimLeadingUnprintable(work.data());
    std::string name = work.data();

    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) <= 0x20; })) {
        char fallback[32];
        std::snprintf(fallback, sizeof fallback, "Program %03d", programNumber);
        return fallback;
    }
    const std::string_view stem = std::string_view(name).substr(0, name.find('.'));
    const std::string_view device = stem.substr(0, stem.find_last_not_of(' ') + 1);
    if (!isWindowsDeviceName(device)) return name;
    std::string harmless(device);
    harmless += '_';
    harmless.append(name, device.size());
    return harmless;
}

std::string bankFolderName(std::string_view bankStem) {
    std::string name;
    for (const char c : bankStem) {
        const auto byte = static_cast<unsigned char>(c);
        name += byte < 0x20 || byte == 0x7F ? ' ' : fileNameCharacter(c);
    }
    const std::size_t end = name.find_last_not_of(". ");
    name.erase(end == std::string::npos ? 0 : end + 1);
    name.erase(0, name.find_first_not_of(' '));  // leading blanks, as file names lose them
    if (name.empty()) return "Bank";
    const std::string_view stem = std::string_view(name).substr(0, name.find('.'));
    if (isWindowsDeviceName(stem.substr(0, stem.find_last_not_of(' ') + 1)))
        name.insert(stem.find_last_not_of(' ') + 1, 1, '_');
    return name;
}

}  // namespace qvx

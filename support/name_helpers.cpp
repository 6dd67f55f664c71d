#include "support/name_helpers.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "support/bounded_copy.h"

namespace qvx {
namespace {

using NameBuffer = std::array<char, kNameBufferSize>;

NameBuffer copyToBuffer(const char* text) {
    NameBuffer buffer{};
    copyBounded(buffer, text);
    return buffer;
}

char fileNameCharacter(char c) {
    switch (c) {
    case ':': return '-';
    case '\\':
    case '/':
    case '*':
    case '"':
    case '<':
    case '>':
    case '|':
    case '?': return ' ';
    default: return c;
    }
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string asciiLower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return asciiLower(c); });
    return lower;
}

bool isWindowsDeviceName(std::string_view name) {
    static constexpr std::array<std::string_view, 4> kPlain = {"con", "prn", "aux", "nul"};
    const std::string lower = asciiLower(name);
    if (std::find(kPlain.begin(), kPlain.end(), lower) != kPlain.end()) return true;
    return lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) && lower[3] >= '1' &&
           lower[3] <= '9';
}

}  // namespace

void directoryPart(const char* source, char* destination) {
    const NameBuffer work = copyToBuffer(source);
    const std::string directory = directoryPart(std::string_view(work.data()));
    std::memcpy(destination, directory.c_str(), directory.size() + 1);
}

std::string directoryPart(std::string_view path) {
    if (const std::size_t dot = path.rfind('.'); dot != std::string_view::npos) path = path.substr(0, dot);
    std::size_t separator = path.rfind('/');
    if (separator == std::string_view::npos) separator = path.rfind('\\');
    if (separator != std::string_view::npos) path = path.substr(0, separator + 1);
    return std::string(path);
}

void cleanFileName(char* text) {
    NameBuffer work = copyToBuffer(text);
    std::size_t kept = 0;
    while (kept < 24) {
        const auto byte = static_cast<unsigned char>(work[kept]);
        if (byte < 0x20 || byte > 0x7F) break;
        work[kept] = fileNameCharacter(work[kept]);
        ++kept;
    }
    work[kept] = '\0';
    std::memcpy(text, work.data(), kept + 1);
}

void trimLeadingBlanks(char* text) {
    NameBuffer work = copyToBuffer(text);
    const char* start = work.data();
    while (*start != '\0' && static_cast<signed char>(*start) <= 32) ++start;
    if (*start == '\0') return;  // empty, or blanks only: unchanged
    std::memcpy(text, start, std::strlen(start) + 1);
}

std::string programFileName(std::string_view storedName, int programNumber) {
    NameBuffer work{};
    const std::size_t length = std::min(storedName.size(), kNameBufferSize - 1);
    std::memcpy(work.data(), storedName.data(), length);
    cleanFileName(work.data());
    trimLeadingBlanks(work.data());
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
    if (name.empty()) return "Bank";
    const std::string_view stem = std::string_view(name).substr(0, name.find('.'));
    if (isWindowsDeviceName(stem.substr(0, stem.find_last_not_of(' ') + 1)))
        name.insert(stem.find_last_not_of(' ') + 1, "_");
    return name;
}

std::string UniqueNames::claim(const std::string& name, std::string_view extension) {
    std::string base = asciiLower(name);
    base += extension;
    if (used_.insert(base).second) return name;
    int& suffix = nextSuffix_.try_emplace(std::move(base), 2).first->second;
    for (;; ++suffix) {
        std::string candidate = name;
        candidate += ' ';
        candidate += std::to_string(suffix);
        std::string key = asciiLower(candidate);
        key += extension;
        if (used_.insert(std::move(key)).second) {
            ++suffix;
            return candidate;
        }
    }
}

}  // namespace qvx

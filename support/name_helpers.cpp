#include "support/name_helpers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "support/bounded_copy.h"
#include "support/name_folding.h"
#include "support/utf8_text.h"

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

std::size_t storedNameLength(const char* text) {
    std::size_t kept = 0;
    while (kept < kStoredNameLength) {
        const auto byte = static_cast<unsigned char>(text[kept]);
        if (byte < 0x20 || byte > 0x7F) break;
        ++kept;
    }
    return kept;
}

void cleanFileName(char* text) {
    NameBuffer work = copyToBuffer(text);
    const std::size_t kept = storedNameLength(work.data());
    for (std::size_t i = 0; i < kept; ++i) work[i] = fileNameCharacter(work[i]);
    work[kept] = '\0';
    std::memcpy(text, work.data(), kept + 1);
}

void trimLeadingUnprintable(char* text) {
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

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A dot before everything, then the bytes in order, ASCII letters folded.
unsigned naturalRank(char c) { return c == '.' ? 0u : static_cast<unsigned char>(asciiLower(c)) + 1u; }

std::size_t digitRunEnd(std::string_view text, std::size_t start) {
    while (start < text.size() && isDigit(text[start])) ++start;
    return start;
}

// Negative, zero or positive as a sorts before, with or after b, ignoring
// case and leading zeros.
int naturalCompare(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::size_t aEnd = digitRunEnd(a, i), bEnd = digitRunEnd(b, j);
            while (i + 1 < aEnd && a[i] == '0') ++i;
            while (j + 1 < bEnd && b[j] == '0') ++j;
            // Without leading zeros, the longer number is the larger one.
            if (aEnd - i != bEnd - j) return aEnd - i < bEnd - j ? -1 : 1;
            if (const int digits = a.substr(i, aEnd - i).compare(b.substr(j, bEnd - j))) return digits;
            i = aEnd;
            j = bEnd;
            continue;
        }
        const unsigned aRank = naturalRank(a[i]), bRank = naturalRank(b[j]);
        if (aRank != bRank) return aRank < bRank ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    return j < b.size() ? -1 : 0;
}

}  // namespace

bool naturalLess(std::string_view a, std::string_view b) {
    const int order = naturalCompare(a, b);
    return order != 0 ? order < 0 : a < b;
}

bool naturalPathLess(const std::filesystem::path& a, const std::filesystem::path& b) {
    auto aPart = a.begin(), bPart = b.begin();
    for (; aPart != a.end() && bPart != b.end(); ++aPart, ++bPart) {
        const std::string aName = pathBytes(*aPart), bName = pathBytes(*bPart);
        if (aName != bName) return naturalLess(aName, bName);
    }
    return aPart == a.end() && bPart != b.end();
}

namespace {

constexpr std::size_t kNameBlockSize = 1 << 16;
constexpr std::size_t kSuffixSize = sizeof(std::uint32_t);

std::uint32_t nameHash(std::string_view key) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

std::uint32_t suffixOf(const char* entry) {
    std::uint32_t suffix;
    std::memcpy(&suffix, entry, kSuffixSize);
    return suffix;
}

void setSuffix(char* entry, std::uint32_t suffix) { std::memcpy(entry, &suffix, kSuffixSize); }

}  // namespace

UniqueNames::UniqueNames() = default;
UniqueNames::~UniqueNames() = default;
UniqueNames::UniqueNames(UniqueNames&&) noexcept = default;
UniqueNames& UniqueNames::operator=(UniqueNames&&) noexcept = default;

char* UniqueNames::entryAt(std::uint32_t entry) const {
    const std::size_t at = entry - 1;
    return blocks_[at / kNameBlockSize].get() + at % kNameBlockSize;
}

void UniqueNames::growTable() {
    std::vector<Slot> grown(std::max<std::size_t>(1024, slots_.size() * 2));
    const std::size_t mask = grown.size() - 1;
    for (const Slot& slot : slots_) {
        if (slot.entry == 0) continue;
        std::size_t i = slot.hash & mask;
        while (grown[i].entry != 0) i = (i + 1) & mask;
        grown[i] = slot;
    }
    slots_ = std::move(grown);
}

std::pair<std::uint32_t, bool> UniqueNames::insert(std::string_view key) {
    if ((count_ + 1) * 4 > slots_.size() * 3) growTable();
    const std::uint32_t hash = nameHash(key);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    for (; slots_[i].entry != 0; i = (i + 1) & mask)
        if (slots_[i].hash == hash && std::string_view(entryAt(slots_[i].entry) + kSuffixSize) == key)
            return {slots_[i].entry, false};

    const std::size_t size = kSuffixSize + key.size() + 1;
    if (blocks_.empty() || blockUsed_ + size > kNameBlockSize) {
        blocks_.push_back(std::make_unique<char[]>(std::max(kNameBlockSize, size)));
        blockUsed_ = 0;
    }
    const auto entry = static_cast<std::uint32_t>((blocks_.size() - 1) * kNameBlockSize + blockUsed_ + 1);
    char* data = entryAt(entry);
    setSuffix(data, 2);
    std::memcpy(data + kSuffixSize, key.data(), key.size());
    data[kSuffixSize + key.size()] = '\0';
    blockUsed_ += size;
    slots_[i] = {entry, hash};
    ++count_;
    return {entry, true};
}

std::string UniqueNames::claim(const std::string& name, std::string_view extension) {
    std::string key = foldedName(name);
    key += extension;
    const auto [base, isNew] = insert(key);
    if (isNew) return name;
    for (std::uint32_t suffix = suffixOf(entryAt(base));; ++suffix) {
        std::string candidate = name;
        candidate += ' ';
        candidate += std::to_string(suffix);
        key = foldedName(candidate);
        key += extension;
        if (insert(key).second) {
            setSuffix(entryAt(base), suffix + 1);
            return candidate;
        }
    }
}

}  // namespace qvx

#include "conversion/zip_entry_names.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "support/utf8_text.h"

namespace qvx {
namespace {

// Info-ZIP's Unicode path extra field: a version (1), the CRC-32 of the
// name as stored beside it, and the name in UTF-8. The checksum tells
// whether a tool that renamed the entry left the field stale.
constexpr std::uint16_t kUnicodePathField = 0x7075;
constexpr std::uint8_t kUnicodePathVersion = 1;

// Code page 437 from 0x80 up; below that it is ASCII.
constexpr std::array<char16_t, 128> kCodePage437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// A stored UTF-8 name that is not valid UTF-8 gets U+FFFD in place of its
// bad bytes, as every other text of ours does.
std::string cleanUtf8(std::string_view name) {
    std::string clean;
    for (std::size_t at = 0; at < name.size();) appendUtf8(clean, decodeUtf8(name, at));
    return clean;
}

std::uint16_t little16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1])
                                                                                  << 8);
}

// The name that a current Unicode path field gives for stored, if there is one.
std::optional<std::string> unicodePathOf(std::string_view stored, std::string_view extraField) {
    for (std::size_t at = 0; at + 4 <= extraField.size();) {
        const std::uint16_t id = little16(extraField, at);
        const std::size_t size = little16(extraField, at + 2);
        const std::string_view data = extraField.substr(at + 4, size);
        if (data.size() < size) break;
        if (id == kUnicodePathField && data.size() >= 5 && static_cast<std::uint8_t>(data[0]) == kUnicodePathVersion) {
            const auto crc = static_cast<std::uint32_t>(static_cast<std::uint32_t>(little16(data, 1)) |
                                                        static_cast<std::uint32_t>(little16(data, 3)) << 16);
            const auto storedCrc = static_cast<std::uint32_t>(
                crc32(0, reinterpret_cast<const Bytef*>(stored.data()), static_cast<uInt>(stored.size())));
            if (crc == storedCrc) return cleanUtf8(data.substr(5));
        }
        at += 4 + size;
    }
    return std::nullopt;
}

bool hasHighByte(std::string_view name) {
    for (const char c : name)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

}  // namespace

std::string entryNameOf(std::string_view stored, bool utf8Flag, std::string_view extraField) {
    if (utf8Flag) return cleanUtf8(stored);
    if (std::optional<std::string> unicodePath = unicodePathOf(stored, extraField)) return std::move(*unicodePath);
    // A DOS name past ASCII is practically never valid UTF-8: a lead byte
    // (0xC2 to 0xF4, box-drawing, Greek and mathematical signs in code page
    // 437) would have to be followed by accented letters (0x80 to 0xBF).
    // Such a name was written as UTF-8 without the flag.
    if (hasHighByte(stored) && isValidUtf8(stored)) return std::string(stored);
    return utf8FromCodePage437(stored);
}

std::string withoutCurrentFolderSteps(std::string name) {
    std::string kept;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view step = std::string_view(name).substr(start, end - start);
        if (step != ".") {
            kept += step;
            if (end < name.size()) kept += '/';
        }
        start = end + 1;
    }
    return kept;
}

std::string utf8FromCodePage437(std::string_view name) {
    std::string text;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        appendUtf8(text, byte < 0x80 ? char32_t{byte} : char32_t{kCodePage437High[byte - 0x80]});
    }
    return text;
}

}  // namespace qvx

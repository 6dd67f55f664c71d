#include "support/utf8_text.h"

namespace qvx {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool isSurrogate(char32_t codePoint) { return codePoint >= 0xD800 && codePoint <= 0xDFFF; }

void appendWide(std::wstring& text, char32_t codePoint) {
    if (sizeof(wchar_t) == 4 || codePoint < 0x10000) {
        text.push_back(static_cast<wchar_t>(codePoint));
        return;
    }
    codePoint -= 0x10000;
    text.push_back(static_cast<wchar_t>(0xD800 + (codePoint >> 10)));
    text.push_back(static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF)));
}

// With keepLoneSurrogates, half of a surrogate pair keeps its own three bytes
// (WTF-8) instead of becoming U+FFFD, so that no name is lost.
template <typename Unit>
std::string utf8FromUnits(std::basic_string_view<Unit> text, bool keepLoneSurrogates = false) {
    std::string utf8;
    utf8.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = static_cast<char32_t>(text[i]);
        if constexpr (sizeof(Unit) == 2) {
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
                const char32_t low = static_cast<char32_t>(text[i + 1]);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        if (keepLoneSurrogates && isSurrogate(unit)) {
            utf8.push_back(static_cast<char>(0xE0 | (unit >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
        } else {
            appendUtf8(utf8, unit);
        }
    }
    return utf8;
}

// Paths hold bytes (POSIX) or UTF-16 (Windows): one overload for each.
[[maybe_unused]] std::string nativeFromUtf8(std::string_view text, char) { return std::string(text); }
[[maybe_unused]] std::wstring nativeFromUtf8(std::string_view text, wchar_t) { return wideFromUtf8(text); }
[[maybe_unused]] std::string utf8FromNative(const std::string& native) { return native; }
[[maybe_unused]] std::string utf8FromNative(const std::wstring& native) { return utf8FromWide(native); }
[[maybe_unused]] std::string bytesOfNative(const std::string& native) { return native; }
[[maybe_unused]] std::string bytesOfNative(const std::wstring& native) {
    return utf8FromUnits(std::wstring_view(native), true);
}

}  // namespace

char32_t decodeUtf8(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        ++at;
        return kReplacement;
    }
    if (text.size() - at < length) {
        ++at;
        return kReplacement;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[at + k]);
        if (!isContinuation(byte)) {
            ++at;
            return kReplacement;
        }
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallest[length] || isSurrogate(codePoint) || codePoint > 0x10FFFF) {
        ++at;
        return kReplacement;
    }
    at += length;
    return codePoint;
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        // A replacement is either decoded from its own three bytes or stands
        // for a malformed byte, which moves on by one.
        if (decodeUtf8(text, at) == kReplacement && at - start != 3) return false;
    }
    return true;
}

std::size_t nextUtf8Character(std::string_view text, std::size_t at) {
    decodeUtf8(text, at);
    return at;
}

void appendUtf8(std::string& text, char32_t codePoint) {
    if (isSurrogate(codePoint) || codePoint > 0x10FFFF) codePoint = kReplacement;
    if (codePoint < 0x80) {
        text.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

std::size_t utf8CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at = nextUtf8Character(text, at)) ++count;
    return count;
}

std::string_view utf8Prefix(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t kept = 0; kept < count && at < text.size(); ++kept) at = nextUtf8Character(text, at);
    return text.substr(0, at);
}

std::wstring wideFromUtf8(std::string_view text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) appendWide(wide, decodeUtf8(text, at));
    return wide;
}

std::string utf8FromWide(std::wstring_view text) { return utf8FromUnits(text); }

std::filesystem::path pathFromUtf8(std::string_view text) {
    return std::filesystem::path(nativeFromUtf8(text, std::filesystem::path::value_type{}));
}

std::string utf8FromPath(const std::filesystem::path& path) { return utf8FromNative(path.native()); }

std::string pathBytes(const std::filesystem::path& path) { return bytesOfNative(path.native()); }

}  // namespace qvx

#include "cli/quoting.h"

#include <algorithm>

#include "support/utf8_text.h"

namespace qvx::cli {
namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

bool hasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return isControl(static_cast<unsigned char>(c)); });
}

}  // namespace

void appendHexByte(std::string& text, unsigned char byte) {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 0xF];
}

std::string quotedText(std::string_view text) {
    std::string result = "'";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': result += "\\\\"; break;
        case '\'': result += "\\'"; break;
        case '\n': result += "\\n"; break;
        case '\t': result += "\\t"; break;
        case '\r': result += "\\r"; break;
        default:
            if (isControl(byte)) {
                result += "\\x";
                appendHexByte(result, byte);
            } else {
                result += c;
            }
        }
    }
    return result + "'";
}

std::string shownPath(const std::filesystem::path& path) {
    const std::string text = utf8FromPath(path);
    const bool plain =
        !text.empty() && text.front() != ' ' && text.front() != '\'' && text.back() != ' ' && !hasControl(text);
    return plain ? text : quotedText(text);
}

std::string shownName(std::string_view name) {
    return hasControl(name) || name.starts_with('\'') ? quotedText(name) : std::string(name);
}

}  // namespace qvx::cli

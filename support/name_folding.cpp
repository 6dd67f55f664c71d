#include "support/name_folding.h"

#include <utf8proc.h>

#include <algorithm>
#include <vector>

namespace qvx {
namespace {

// Canonical decomposition with full case folding, then canonical
// composition: NFC of the folded text, as Unicode's canonical caseless
// match asks for.
constexpr auto kFolding = static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD);

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Appends the folded form of text, which is valid UTF-8.
void appendFolded(std::string_view text, std::string& folded) {
    if (text.empty()) return;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const auto length = static_cast<utf8proc_ssize_t>(text.size());
    // Folding can lengthen a text (one "ß" is two "s"), so the first try
    // may ask for more room; one more code point holds the final NUL.
    std::vector<utf8proc_int32_t> codePoints(text.size() + 1);
    utf8proc_ssize_t count;
    while ((count = utf8proc_decompose(bytes, length, codePoints.data(),
                                       static_cast<utf8proc_ssize_t>(codePoints.size() - 1), kFolding)) >=
           static_cast<utf8proc_ssize_t>(codePoints.size()))
        codePoints.resize(static_cast<std::size_t>(count) + 1);
    if (count < 0) {  // cannot happen for valid UTF-8; compared as it is
        folded.append(text);
        return;
    }
    // Composes and writes UTF-8 in place: no code point takes more than its
    // own four bytes.
    const utf8proc_ssize_t size = utf8proc_reencode(codePoints.data(), count, kFolding);
    if (size < 0) {
        folded.append(text);
        return;
    }
    folded.append(reinterpret_cast<const char*>(codePoints.data()), static_cast<std::size_t>(size));
}

}  // namespace

std::string foldedName(std::string_view name) {
    if (isAscii(name)) {  // every program name, and most bank names
        std::string folded(name);
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return folded;
    }
    // Each stretch of valid UTF-8 is folded; a byte that is not UTF-8 (a
    // Latin-1 name on Linux, half a surrogate pair on Windows) separates them.
    std::string folded;
    folded.reserve(name.size());
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(name.data());
    std::size_t stretch = 0, at = 0;
    while (at < name.size()) {
        utf8proc_int32_t codePoint;
        const utf8proc_ssize_t length =
            utf8proc_iterate(bytes + at, static_cast<utf8proc_ssize_t>(name.size() - at), &codePoint);
        if (length > 0) {
            at += static_cast<std::size_t>(length);
            continue;
        }
        appendFolded(name.substr(stretch, at - stretch), folded);
        folded += name[at];
        stretch = ++at;
    }
    appendFolded(name.substr(stretch), folded);
    return folded;
}

}  // namespace qvx

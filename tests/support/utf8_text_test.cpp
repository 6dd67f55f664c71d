#include "support/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace qvx {
namespace {

// Accented Latin, Cyrillic, CJK and a character beyond the BMP.
const std::string kLatin = "J\xC3\xB6rg";          // Jörg
const std::string kCyrillic = "\xD0\x94\xD0\xBC";  // Дм
const std::string kCjk = "\xE9\x9F\xB3";           // 音
const std::string kEmoji = "\xF0\x9F\x8E\xB9";     // 🎹, U+1F3B9
const std::string kReplacement = "\xEF\xBF\xBD";   // U+FFFD

TEST(Utf8Text, CountsCharactersNotBytes) {
    const std::pair<std::string, std::size_t> cases[] = {
        {"", 0},
        {"abc", 3},
        {kLatin, 4},
        {kCyrillic, 2},
        {kCjk, 1},
        {kEmoji, 1},
        {"\xFF", 1},
        {"\xC3", 1},
        {"a\xE9\x9F"
         "b",
         4},  // a cut sequence: each byte counts
    };
    for (const auto& [text, count] : cases) EXPECT_EQ(utf8CharacterCount(text), count) << text;
}

TEST(Utf8Text, PrefixNeverEndsInsideACharacter) {
    const std::string text = kLatin + kEmoji + kCjk;  // J ö r g 🎹 音
    EXPECT_EQ(utf8Prefix(text, 2), "J\xC3\xB6");
    EXPECT_EQ(utf8Prefix(text, 5), kLatin + kEmoji);
    EXPECT_EQ(utf8Prefix(text, 6), text);
    EXPECT_EQ(utf8Prefix(text, 60), text);
    EXPECT_EQ(utf8Prefix(text, 0), "");
}

TEST(Utf8Text, DecodesOnlyWellFormedSequences) {
    const std::pair<std::string, char32_t> cases[] = {
        {kLatin.substr(1, 2), 0xF6},
        {kCyrillic.substr(0, 2), 0x414},
        {kCjk, 0x97F3},
        {kEmoji, 0x1F3B9},
        {"\xC0\xAF", 0xFFFD},          // overlong "/"
        {"\xED\xA0\x80", 0xFFFD},      // a surrogate
        {"\xF4\x90\x80\x80", 0xFFFD},  // past U+10FFFF
        {"\x80", 0xFFFD},
        {"\xE9\x9F", 0xFFFD},
    };
    for (const auto& [text, expected] : cases) {
        std::size_t at = 0;
        EXPECT_EQ(decodeUtf8(text, at), expected) << text;
        EXPECT_EQ(at, expected == 0xFFFD ? 1u : text.size()) << text;
    }
}

// A replacement character written as such is UTF-8; one that stands for a
// malformed byte is not.
TEST(Utf8Text, ValidityOfWholeTexts) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {kLatin + kCyrillic + kCjk + kEmoji, true},
        {"\xEF\xBF\xBD", true},  // U+FFFD itself
        {"bank\xC0\xAF.fxb", false},
        {"\xED\xA0\x80", false},
        {"a\xE9\x9F", false},  // cut short at the end
        {"\xFF", false},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(isValidUtf8(text), valid) << text;
}

TEST(Utf8Text, WideTextsRoundTrip) {
    const std::string text = kLatin + " " + kCyrillic + " " + kCjk + " " + kEmoji;
    const std::wstring wide = wideFromUtf8(text);
    // Four characters, blanks and the emoji: two units in UTF-16, one in UTF-32.
    EXPECT_EQ(wide.size(), sizeof(wchar_t) == 2 ? 12u : 11u);
    EXPECT_EQ(wide[1], L'\u00F6');
    EXPECT_EQ(utf8FromWide(wide), text);
    EXPECT_EQ(wideFromUtf8("a\xFF"
                           "b"),
              L"a\uFFFDb");
    if constexpr (sizeof(wchar_t) == 2) {
        // Half a surrogate pair, as a Windows file name may hold it.
        const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD83C), L'b', 0};
        EXPECT_EQ(utf8FromWide(lone), "a" + kReplacement + "b");
    }
}

TEST(Utf8Text, PathsKeepEveryCharacter) {
    const std::string name = kLatin + " " + kCyrillic + " " + kCjk + " " + kEmoji;
    const std::filesystem::path path = pathFromUtf8("banks/" + name + "/demo.fxb");
    EXPECT_EQ(utf8FromPath(path.parent_path().filename()), name);
    EXPECT_EQ(utf8FromPath(path.filename()), "demo.fxb");
    EXPECT_EQ(utf8FromPath(path), "banks/" + name + "/demo.fxb");
}

}  // namespace
}  // namespace qvx

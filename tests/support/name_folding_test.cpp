#include "support/name_folding.h"

#include <gtest/gtest.h>

#include <string>

#include "support/name_helpers.h"

namespace qvx {
namespace {

// Two names, and whether a file system that ignores case and Unicode form
// takes them for one, so that the second of them gets " 2".
struct NamePair {
    const char* first;
    const char* second;
    bool same;
    const char* why;
};

constexpr NamePair kNamePairs[] = {
    {"Bass", "BASS", true, "ASCII case"},
    {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", true, "É and é"},
    {"Caf\xC3\xA9", "Cafe\xCC\x81", true, "é composed and decomposed"},
    {"CAFE\xCC\x81", "caf\xC3\xA9", true, "decomposed É and composed é"},
    {"a\xCC\x81\xCC\xA3", "a\xCC\xA3\xCC\x81", true, "combining marks in either order"},
    {"\xED\x95\x9C", "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", true, "a Hangul syllable and its letters"},
    {"Fu\xC3\x9F", "FUSS", true, "ß folds to ss (full folding)"},
    {"\xE1\xBA\x9E", "ss", true, "capital ẞ folds to ss"},
    {"\xEF\xAC\x81le", "FILE", true, "the ligature ﬁ folds to fi"},
    {"\xE2\x84\xAA", "k", true, "the Kelvin sign is K"},
    {"\xE2\x84\xAB", "\xC3\xA5", true, "the Ångström sign is Å"},
    {"\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x82", true, "Greek capitals and a final sigma"},
    {"\xD0\x91\xD0\xB0\xD1\x81", "\xD0\xB1\xD0\x90\xD0\xA1", true, "Cyrillic case"},
    {"\xC7\x85", "\xC7\x84", true, "a title-case digraph and its capital"},
    {"Caf\xE9", "CAF\xE9", true, "Latin-1 bytes: the ASCII around them folded"},
    {"\xC3\x89\xFF", "\xC3\xA9\xFF", true, "a byte that is no UTF-8 beside É and é"},
    {"Bass", "B\xC3\xA4ss", false, "a and ä"},
    {"Ete", "\xC3\x89t\xC3\xA9", false, "E and É"},
    {"full", "\xEF\xBD\x86\xEF\xBD\x95\xEF\xBD\x8C\xEF\xBD\x8C", false, "full-width letters (compatibility only)"},
    {"Bass 2", "Bass \xC2\xB2", false, "2 and ²"},
    {"\xC4\xB1", "i", false, "dotless ı"},
    {"\xC4\xB0", "i", false, "İ folds to i with a dot above, not to i"},
    {"Caf\xE9", "Caf\xC9", false, "Latin-1 bytes compare as they are"},
    {"\xD0\x90", "A", false, "Cyrillic А and Latin A"},
};

TEST(NameFolding, NamesMeetAsCaseInsensitiveFileSystemsMergeThem) {
    for (const NamePair& pair : kNamePairs) {
        EXPECT_EQ(foldedName(pair.first) == foldedName(pair.second), pair.same) << pair.why;
        UniqueNames names;
        EXPECT_EQ(names.claim(pair.first, ""), pair.first) << pair.why;
        // The name keeps the bytes it was given; only " 2" may be added.
        const std::string second = names.claim(pair.second, "");
        EXPECT_EQ(second, pair.same ? std::string(pair.second) + " 2" : std::string(pair.second)) << pair.why;
    }
}

TEST(NameFolding, FoldedFormsAreNfcOfTheFolding) {
    EXPECT_EQ(foldedName("Cafe\xCC\x81 FU\xC3\x9F"), "caf\xC3\xA9 fuss");
    EXPECT_EQ(foldedName("\xE2\x84\xAB"), "\xC3\xA5");
    EXPECT_EQ(foldedName(""), "");
    EXPECT_EQ(foldedName("\xEF\xAC\x83"), "ffi");
    // Folded and decomposed, ΐ is three code points from two bytes, which
    // compose back into one.
    EXPECT_EQ(foldedName("\xCE\x90\xCE\x90\xCE\x90"), "\xCE\x90\xCE\x90\xCE\x90");
}

TEST(NameFolding, EverySpellingOfANameCountsUp) {
    UniqueNames names;
    EXPECT_EQ(names.claim("Fu\xC3\x9F", ".repatch"), "Fu\xC3\x9F");
    EXPECT_EQ(names.claim("FUSS", ".repatch"), "FUSS 2");
    EXPECT_EQ(names.claim("fuss", ".repatch"), "fuss 3");
    EXPECT_EQ(names.claim("Fuss 2", ".repatch"), "Fuss 2 2");
    EXPECT_EQ(names.claim("Caf\xC3\xA9", ""), "Caf\xC3\xA9");
    EXPECT_EQ(names.claim("Cafe\xCC\x81", ""), "Cafe\xCC\x81 2");
    EXPECT_EQ(names.claim("CAF\xC3\x89 2", ""), "CAF\xC3\x89 2 2");
}

}  // namespace
}  // namespace qvx

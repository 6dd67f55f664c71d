#include "conversion/zip_entry_names.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "conversion/zip_archive.h"
#include "tests/support/memory_source.h"
#include "tests/support/zip_builder.h"

namespace qvx {
namespace {

using test_support::ZipBuilder;
using test_support::ZipBuilderEntry;

// Info-ZIP's Unicode path extra field for a name stored as stored.
std::vector<std::uint8_t> unicodePathField(const std::string& stored, const std::string& utf8,
                                           std::uint32_t crcXor = 0) {
    const auto crc = static_cast<std::uint32_t>(
                         crc32(0, reinterpret_cast<const Bytef*>(stored.data()), static_cast<uInt>(stored.size()))) ^
                     crcXor;
    const std::size_t size = 5 + utf8.size();
    std::vector<std::uint8_t> field = {0x75, 0x70, static_cast<std::uint8_t>(size),
                                       static_cast<std::uint8_t>(size >> 8), 1};
    for (int b = 0; b < 4; ++b) field.push_back(static_cast<std::uint8_t>(crc >> (8 * b)));
    field.insert(field.end(), utf8.begin(), utf8.end());
    return field;
}

using test_support::MemorySource;

TEST(ZipEntryNames, AsEachToolStoresThem) {
    struct Case {
        const char* what;
        std::string stored;
        bool utf8Flag;
        std::vector<std::uint8_t> extraField;
        std::string name;
    };
    const std::string saeure = "S\xC3\xA4ure.fxb";  // "Säure.fxb" in UTF-8
    const std::vector<Case> cases = {
        {"flagged as UTF-8 (7-Zip, bsdtar)", saeure, true, {}, saeure},
        {"UTF-8 without the flag (Info-ZIP's zip on Linux and macOS)", saeure, false, {}, saeure},
        {"Greek and CJK without the flag", "\xCE\xA9mega/\xE9\x9F\xB3.fxb", false, {}, "\xCE\xA9mega/\xE9\x9F\xB3.fxb"},
        {"code page 437 (a DOS tool)", "S\x84ure.fxb", false, {}, saeure},
        {"code page 437 that is not UTF-8 after a lead byte",
         "\xC9\xCD\xBB",
         false,
         {},
         "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},
        {"plain ASCII", "Leads/Acid.fxb", false, {}, "Leads/Acid.fxb"},
        {"a Unicode path field whose checksum matches", "S_ure.fxb", false, unicodePathField("S_ure.fxb", saeure),
         saeure},
        {"a Unicode path field over a code page 437 name", "S\x84ure.fxb", false,
         unicodePathField("S\x84ure.fxb", "S\xC3\xA4ure 2.fxb"), "S\xC3\xA4ure 2.fxb"},
        {"a stale Unicode path field (the entry renamed since)", "Sour.fxb", false,
         unicodePathField("Sour.fxb", saeure, 1), "Sour.fxb"},
        {"the flag wins over a Unicode path field", saeure, true, unicodePathField(saeure, "other.fxb"), saeure},
        {"flagged but malformed UTF-8", "a\xFF.fxb", true, {}, "a\xEF\xBF\xBD.fxb"},
    };
    ZipBuilder builder;
    for (const Case& c : cases) {
        ZipBuilderEntry entry{c.stored, {1, 2, 3}, false, c.utf8Flag};
        entry.extraField = c.extraField;
        builder.add(entry);
    }
    MemorySource source(builder.bytes());
    ZipArchive archive(source);
    std::vector<ZipEntry> entries;
    ASSERT_TRUE(archive.listEntries(entries).ok());
    ASSERT_EQ(entries.size(), cases.size());
    for (std::size_t n = 0; n < cases.size(); ++n) EXPECT_EQ(entries[n].name, cases[n].name) << cases[n].what;
    // The entries read as they were listed.
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(archive.read(entries[6], 100, bytes).reason(), "");
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace qvx

#include "conversion/archive_inputs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "conversion/conversion_run.h"
#include "support/source_files.h"
#include "support/utf8_text.h"
#include "tests/support/memory_source.h"
#include "tests/support/zip_builder.h"
#include "tests/test_support.h"
#include "tools/demo_bank.h"

namespace qvx {
namespace {

using test_support::folderContents;
using test_support::ScratchFolder;
using test_support::ZipBuilder;
using test_support::ZipBuilderEntry;

constexpr std::uint32_t kId = 0x51565842;

std::vector<std::uint8_t> bank(std::uint32_t variant) { return encodeBankFile(demo::demoPrograms(variant), kId); }

using test_support::MemorySource;

ArchiveListing listingOf(std::vector<std::uint8_t> bytes) {
    MemorySource source(std::move(bytes));
    ZipArchive archive(source);
    return listArchive(archive);
}

std::vector<std::string> namesOf(const std::vector<ZipEntry>& entries) {
    std::vector<std::string> names;
    for (const ZipEntry& entry : entries) names.push_back(entry.name);
    return names;
}

RunReport convert(const std::vector<RunInput>& inputs, const std::filesystem::path& out, bool perBank) {
    RunOptions options;
    options.exportFolder = out;
    options.productId = "org.example.Device";
    options.perBank = perBank;
    options.jobs = 4;
    return runConversion(inputs, options);
}

// A pack as it is sold: folders, a readme, a program file, one bank under
// two names, names stored in UTF-8 and in code page 437, stored and
// deflated entries; written plain and as ZIP64.
struct PackCase {
    bool zip64;
    bool perBank;
};

class PackArchive : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackArchive, GivesTheFilesOfItsUnpackedFolder) {
    const ScratchFolder scratch;
    const std::vector<std::uint8_t> growl = bank(1);
    const std::vector<std::uint8_t> program = encodeProgramFile(demo::demoPrograms(4)[3], kId);
    ZipBuilder zip(GetParam().zip64);
    zip.add("Basses/", {}, false)
        .add("Basses/Growl.fxb", growl)
        .add("Leads/bank 10.fxb", bank(2), false)
        .add("Leads/bank 2.fxb", bank(3))
        .add("Basses/Growl again.fxb", growl)
        .add("READ ME.txt", {'h', 'i'})
        .add("Single.fxp", program, false)
        .add(ZipBuilderEntry{"Caf\x82/Cr\x8Ame.fxb", bank(5), true, false})
        .add("\xCE\xA9mega.fxb", bank(6));
    const std::filesystem::path archive = scratch.write("pack.zip", zip.bytes());

    const std::filesystem::path unpacked = scratch / "pack";
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {
        {"Basses/Growl.fxb", growl},       {"Leads/bank 10.fxb", bank(2)}, {"Leads/bank 2.fxb", bank(3)},
        {"Basses/Growl again.fxb", growl}, {"READ ME.txt", {'h', 'i'}},    {"Single.fxp", program},
        {"Café/Crème.fxb", bank(5)},       {"\xCE\xA9mega.fxb", bank(6)}};
    for (const auto& [name, bytes] : files) {
        const std::filesystem::path file = unpacked / pathFromUtf8(name);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const std::vector<std::filesystem::path> fromFolder = scanFolder(unpacked, true).files;

    const std::shared_ptr<const ListedArchive> listed = ListedArchive::list(archive, 4);
    const ArchiveListing& listing = listed->listing();
    ASSERT_EQ(listing.refusal, "");
    const std::vector<RunInput> fromArchive = inputsOfArchive(listed);
    std::vector<std::string> folderOrder;
    for (const auto& path : fromFolder) {
        std::string name = utf8FromPath(path.lexically_relative(unpacked));
        std::replace(name.begin(), name.end(), '\\', '/');  // as an archive names it
        folderOrder.push_back(name);
    }
    EXPECT_EQ(namesOf(listing.sources), folderOrder);
    ASSERT_EQ(listing.leftOut.size(), 1u);
    EXPECT_EQ(listing.leftOut[0].name, "READ ME.txt");
    EXPECT_EQ(listing.leftOut[0].reason, "not a bank or program file");

    const RunReport expected = convert(std::vector<RunInput>(fromFolder.begin(), fromFolder.end()),
                                       scratch / "from folder", GetParam().perBank);
    const RunReport actual = convert(fromArchive, scratch / "from archive", GetParam().perBank);
    EXPECT_TRUE(actual.complete());
    EXPECT_EQ(actual.counts().written, expected.counts().written);
    EXPECT_EQ(folderContents(scratch / "from archive"), folderContents(scratch / "from folder"));
}

INSTANTIATE_TEST_SUITE_P(Forms, PackArchive,
                         ::testing::Values(PackCase{false, false}, PackCase{false, true}, PackCase{true, false},
                                           PackCase{true, true}));

// By another path, and by a second name of the same file (a hard link), an
// archive is still the one given first.
TEST(ArchiveInputs, TheSameArchiveGivenTwiceIsConvertedOnce) {
    const ScratchFolder scratch;
    const std::filesystem::path archive =
        scratch.write("pack.zip", ZipBuilder().add("a.fxb", bank(1)).add("b.fxb", bank(2)).bytes());
    std::filesystem::create_hard_link(archive, scratch / "copy.zip");
    std::vector<RunInput> inputs;
    for (const std::filesystem::path& name : {archive, scratch / "." / "pack.zip", scratch / "copy.zip"})
        for (RunInput& input : inputsOfArchive(ListedArchive::list(name, 1))) inputs.push_back(std::move(input));
    const RunReport report = convert(inputs, scratch / "out", false);
    ASSERT_EQ(report.inputs.size(), 6u);
    const std::vector<std::size_t> firstOf = {0, 1, 0, 1, 0, 1};
    for (std::size_t i = 0; i < report.inputs.size(); ++i) {
        EXPECT_EQ(report.inputs[i].status, i < 2 ? InputStatus::Converted : InputStatus::Duplicate) << i;
        if (i >= 2) EXPECT_EQ(report.inputs[i].duplicateOf, firstOf[i]) << i;
    }
    EXPECT_EQ(report.counts().written, 256u);
}

// Archives that lie or are broken: each is refused as a whole, or gives what
// it honestly holds, and names what it leaves out.
TEST(ArchiveInputs, HostileArchives) {
    const std::vector<std::uint8_t> good = bank(1);
    std::vector<std::uint8_t> longBank = good;
    longBank.resize(good.size() + 64 * 1024 * 1024);  // deflates to a few kilobytes

    struct Case {
        const char* what;
        std::vector<std::uint8_t> archive;
        std::string refusal;               // of the whole archive
        std::vector<std::string> sources;  // otherwise
        std::vector<std::string> leftOut;  // with their reasons
    };
    std::vector<std::uint8_t> cut = ZipBuilder().add("a.fxb", good).add("b.fxb", bank(2)).bytes();
    cut.resize(cut.size() / 2);
    const std::string kLeaves =
        "its name would leave the archive (an absolute path, \"..\", a drive or a backslash) (a problem)";
    const std::vector<Case> cases = {
        {"not a zip", good, "not a zip archive, or a damaged one: its directory cannot be found", {}, {}},
        {"no bank in it",
         ZipBuilder().add("READ ME.txt", {'h', 'i'}).bytes(),
         "no banks (.fxb) or programs (.fxp) in this archive",
         {},
         {"READ ME.txt: not a bank or program file"}},
        {"cut in half", cut, "not a zip archive, or a damaged one: its directory cannot be found", {}, {}},
        {"a wrong checksum",
         ZipBuilder().add("a.fxb", good).add({"b.fxb", bank(2), true, true, false, 0, false, true}).bytes(),
         "a damaged archive: b.fxb: its checksum does not match its contents",
         {},
         {}},
        {"an entry that claims more than it holds",
         ZipBuilder(true).add({"a.fxb", good, true, true, false, 1ull << 40, true}).bytes(),
         "a damaged archive: a.fxb: it holds 416924 bytes but claims 1099511627776",
         {},
         {}},
        {"a stored entry that claims more than the archive holds",
         ZipBuilder().add({"a.fxb", good, false, true, false, 1ull << 31, true}).bytes(),
         "a damaged archive: a.fxb: it holds 416924 bytes but claims 2147483648",
         {},
         {}},
        {"a bank followed by 64 MB", ZipBuilder().add("long.fxb", longBank).bytes(), "", {"long.fxb"}, {}},
        {"an encrypted entry",
         ZipBuilder().add({"locked.fxb", good, true, true, true}).add("open.fxb", good).bytes(),
         "",
         {"locked.fxb", "open.fxb"},
         {}},
        {"an archive inside",
         ZipBuilder().add("inner.ZIP", ZipBuilder().add("a.fxb", good).bytes()).add("A.FXB", good).bytes(),
         "",
         {"A.FXB"},
         {"inner.ZIP: an archive inside an archive, which is not opened (named)"}},
        {"names of the current folder's steps, as bsdtar stores a folder given as \".\"",
         ZipBuilder().add("./Leads/a.fxb", good).add("Leads/./b.fxb", good).add("./Leads/b.fxb", bank(2)).bytes(),
         "",
         {"Leads/a.fxb", "Leads/b.fxb"},
         {"Leads/b.fxb: a second entry of the same name (a problem)"}},
        {"names that leave the archive's path",
         ZipBuilder()
             .add("../up.fxb", good)
             .add("/root.fxb", good)
             .add("a\\b.fxb", good)
             .add("c:d.fxb", good)
             .add("x//y.fxb", good)
             .add("ok.fxb", good)
             .add("ok.fxb", bank(2))
             .bytes(),
         "",
         {"ok.fxb"},
         {"../up.fxb: " + kLeaves, "/root.fxb: " + kLeaves, "a\\b.fxb: " + kLeaves, "c:d.fxb: " + kLeaves,
          "x//y.fxb: " + kLeaves, "ok.fxb: a second entry of the same name (a problem)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ArchiveListing listing = listingOf(c.archive);
        EXPECT_EQ(listing.refusal, c.refusal);
        EXPECT_EQ(namesOf(listing.sources), c.sources);
        std::vector<std::string> leftOut;
        for (const LeftOutEntry& entry : listing.leftOut)
            leftOut.push_back(entry.name + ": " + std::string(entry.reason) +
                              (entry.problem ? " (a problem)"
                               : entry.named ? " (named)"
                                             : ""));
        EXPECT_EQ(leftOut, c.leftOut);
    }
}

TEST(ArchiveInputs, AnEntryIsReadOnlyUpToABanksSize) {
    const std::vector<std::uint8_t> good = bank(1);
    std::vector<std::uint8_t> longBank = good;
    longBank.resize(good.size() + 64 * 1024 * 1024);
    MemorySource source(ZipBuilder().add("long.fxb", longBank).add({"locked.fxb", good, true, true, true}).bytes());
    ZipArchive archive(source);
    const ArchiveListing listing = listArchive(archive);
    ASSERT_EQ(listing.sources.size(), 2u);
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(archive.read(listing.sources[1], kBankFileSize, bytes).reason(), "");
    EXPECT_EQ(bytes, good);
    SourceFile file;
    EXPECT_EQ(readArchiveSource(archive, listing.sources[1], file).reason(), "");
    EXPECT_EQ(file.programs.size(), 128u);
    EXPECT_EQ(readArchiveSource(archive, listing.sources[0], file).reason(), "an encrypted entry, which is not read");
}

TEST(ArchiveInputs, NamesInCodePage437) {
    EXPECT_EQ(utf8FromCodePage437("Caf\x82 \x81"
                                  "ber \x9C\xE1"),
              "Café über £ß");
    EXPECT_EQ(utf8FromCodePage437("plain/name.fxb"), "plain/name.fxb");
}

// An input is its archive and its entry; the listing finds an entry by its
// name, the same name in another case being another entry.
TEST(ArchiveInputs, AnInputIsAnEntryOfAListedArchive) {
    const ScratchFolder scratch;
    const std::filesystem::path archive = scratch.write(
        "Pack.Zip", ZipBuilder().add("Deep/er/a.fxb", bank(1)).add("b.fxp", bank(2)).add("Z.fxb", bank(3)).bytes());
    EXPECT_TRUE(isArchiveFile(archive));
    EXPECT_TRUE(isArchiveFile("PACK.ZIP"));
    EXPECT_FALSE(isArchiveFile("pack.zipx"));
    const std::shared_ptr<const ListedArchive> listed = ListedArchive::list(archive, 2);
    const std::vector<RunInput> inputs = inputsOfArchive(listed);
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0].path, archiveEntryPath(archive, "b.fxp"));
    EXPECT_EQ(inputs[1].entryName(), "Deep/er/a.fxb");
    EXPECT_EQ(inputs[1].file(), archive);
    SourceFile file;
    EXPECT_EQ(readRunInput(inputs[1], file).reason(), "");
    EXPECT_EQ(file.programs.size(), 128u);
    ASSERT_NE(listed->listing().findSource("Z.fxb"), nullptr);
    EXPECT_EQ(listed->listing().findSource("Z.fxb")->name, "Z.fxb");
    EXPECT_EQ(listed->listing().findSource("z.fxb"), nullptr);
    EXPECT_EQ(listed->listing().findSource("Deep/a.fxb"), nullptr);
    EXPECT_EQ(readRunInput(RunInput::refused(archive, "why"), file).reason(), "why");

    // Refused without a reason, an input is refused all the same, and says so.
    const RunReport report = convert({RunInput::refused(archive, "")}, scratch / "out", false);
    EXPECT_EQ(report.inputs[0].status, InputStatus::Refused);
    EXPECT_EQ(report.inputs[0].reason, "failed");
    EXPECT_FALSE(report.complete());
    EXPECT_FALSE(std::filesystem::exists(scratch / "out"));  // nothing converted, no folder made
}

// An archive that changes after it was listed: another file in its place,
// or the same file rewritten in place with its size and time kept but
// another directory. The entry is refused, and so is every later one, even
// once the first file is back: two archives are never mixed.
TEST(ArchiveInputs, AnArchiveChangedAfterItWasListedIsNotReadFurther) {
    const ScratchFolder scratch;
    const std::vector<std::uint8_t> first = ZipBuilder().add("a.fxb", bank(1)).add("b.fxb", bank(2)).bytes();
    const std::vector<std::uint8_t> other = ZipBuilder().add("c.fxb", bank(1)).add("d.fxb", bank(2)).bytes();
    ASSERT_EQ(first.size(), other.size());
    const std::filesystem::path archive = scratch.write("pack.zip", first);
    SourceFile file;

    const std::vector<RunInput> replaced = inputsOfArchive(ListedArchive::list(archive, 1));
    ASSERT_EQ(readRunInput(replaced[0], file).reason(), "");
    const std::filesystem::path elsewhere = scratch.write("other.zip", first);
    std::filesystem::rename(elsewhere, archive);  // the same bytes, another file
    EXPECT_EQ(readRunInput(replaced[1], file).reason(), kArchiveChanged);
    EXPECT_EQ(readRunInput(replaced[0], file).reason(), kArchiveChanged);

    const std::vector<RunInput> rewritten = inputsOfArchive(ListedArchive::list(archive, 1));
    const auto time = std::filesystem::last_write_time(archive);
    {
        std::fstream inPlace(archive, std::ios::binary | std::ios::in | std::ios::out);
        inPlace.write(reinterpret_cast<const char*>(other.data()), static_cast<std::streamsize>(other.size()));
    }
    std::filesystem::last_write_time(archive, time);
    EXPECT_EQ(readRunInput(rewritten[0], file).reason(), kArchiveChanged);
    EXPECT_EQ(readRunInput(rewritten[1], file).reason(), kArchiveChanged);
}

}  // namespace
}  // namespace qvx

#include "conversion/bank_reader.h"

#include <gtest/gtest.h>
#include <cstring>

#include "conversion/bank_writer.h"
#include "conversion/source_layout.h"
#include "conversion/version_migration.h"
#include "tests/test_support.h"

namespace qvx {
namespace {

using test_support::currentImage;

constexpr std::uint32_t kId = 0x51565842;

std::vector<ProgramImage> numberedPrograms() {
    std::vector<ProgramImage> programs;
    for (int g = 0; g < 128; ++g) {
        ProgramImage image = currentImage("Program " + std::to_string(g));
        image.params[0] = static_cast<float>(g) / 128.0f;
        image.params[799] = 0.25f;
        programs.push_back(image);
    }
    return programs;
}

TEST(BankReader, ReadsEveryBlockIntoItsRecord) {
    const auto bytes = encodeBankFile(numberedPrograms(), kId);
    ASSERT_EQ(bytes.size(), kBankFileSize);
    SourceFile file;
    ASSERT_EQ(parseSourceFile(bytes.data(), bytes.size(), file).reason(), "");
    EXPECT_EQ(file.kind, SourceKind::Bank);
    ASSERT_EQ(file.programs.size(), 128u);
    for (int g : {0, 1, 127}) {
        const ProgramRecord& record = file.programs[static_cast<std::size_t>(g)].record;
        EXPECT_EQ(record.params[0], static_cast<float>(g) / 128.0f);
        EXPECT_EQ(record.params[799], 0.25f);
        EXPECT_STREQ(record.name.data(), ("Program " + std::to_string(g)).c_str());
        for (std::size_t k = kFileParamCount; k < kParamCount; ++k) ASSERT_EQ(record.params[k], 0.0f);
    }
}

TEST(BankReader, ValuesAreBigEndian) {
    auto bytes = encodeBankFile(numberedPrograms(), kId);
    const std::size_t first = kBankHeaderSize + 56;
    const std::uint8_t one[] = {0x3F, 0x80, 0x00, 0x00};
    std::memcpy(&bytes[first + 4], one, 4);
    std::memset(&bytes[first + 8], 0, 4);
    SourceFile file;
    ASSERT_EQ(parseSourceFile(bytes.data(), bytes.size(), file).reason(), "");
    EXPECT_EQ(file.programs[0].record.params[1], 1.0f);
    EXPECT_EQ(file.programs[0].record.params[2], 0.0f);
}

TEST(BankReader, NamesAreCutAndCleaned) {
    struct Case {
        std::string field;  // the 28 bytes of the file, NUL-padded
        std::string stored;
    };
    const Case cases[] = {
        {std::string(28, 'N'), std::string(24, 'N')},
        {"Short\tname", "Short"},
        {"Caf\xE9 Bass", "Caf"},
        {"", ""},
        {"Exactly twenty-four char", "Exactly twenty-four char"},
    };
    std::vector<ProgramImage> programs = numberedPrograms();
    for (std::size_t i = 0; i < std::size(cases); ++i) programs[i].name = cases[i].field;
    const auto bytes = encodeBankFile(programs, kId);
    SourceFile file;
    ASSERT_EQ(parseSourceFile(bytes.data(), bytes.size(), file).reason(), "");
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(std::string(file.programs[i].record.name.data()), cases[i].stored) << i;
}

TEST(BankReader, KeepsTheSavedVersionWhenTheProgramIsMigrated) {
    std::vector<ProgramImage> programs = numberedPrograms();
    programs[3].params[source::version] = 0.0f;
    programs[3].params[source::oscType1] = 0.5f;
    const auto bytes = encodeBankFile(programs, kId);
    SourceFile file;
    ASSERT_EQ(parseSourceFile(bytes.data(), bytes.size(), file).reason(), "");
    EXPECT_EQ(file.programs[3].record.params[source::oscType1], 0.5f);  // as stored: reading does not migrate
    migrateSourceFile(file);
    EXPECT_EQ(file.programs[3].savedVersion, 0.0f);
    EXPECT_EQ(file.programs[3].record.params[source::version], 0.115f);
    EXPECT_EQ(file.programs[3].record.params[source::oscType1], 0.25388518f);
    EXPECT_STREQ(file.programs[3].record.name.data(), "Program 3");
}

TEST(BankReader, ProgramFileGivesOneProgram) {
    ProgramImage image = currentImage("Single");
    image.params[5] = 0.5f;
    auto bytes = encodeProgramFile(image, kId);
    ASSERT_EQ(bytes.size(), kProgramBlockSize);
    bytes.resize(bytes.size() + 10, 0xAA);  // trailing bytes are ignored
    SourceFile file;
    ASSERT_EQ(parseSourceFile(bytes.data(), bytes.size(), file).reason(), "");
    EXPECT_EQ(file.kind, SourceKind::Program);
    ASSERT_EQ(file.programs.size(), 1u);
    EXPECT_EQ(file.programs[0].record.params[5], 0.5f);
    EXPECT_STREQ(file.programs[0].record.name.data(), "Single");
}

// Other counts in the headers are read as our layout all the same, as older
// files may need, but are warned about.
TEST(BankReader, OtherCountsInTheHeadersAreReadAsOursWithAWarning) {
    const auto ours = encodeBankFile(numberedPrograms(), 0x12345678);
    SourceFile expected;
    ASSERT_EQ(parseSourceFile(ours.data(), ours.size(), expected).reason(), "");
    EXPECT_TRUE(expected.warnings.empty());
    auto paramsOfBlock = [](std::size_t g) { return kBankHeaderSize + g * kProgramBlockSize + 24; };
    struct Case {
        std::vector<std::pair<std::size_t, std::uint8_t>> bytes;  // offset, new value
        const char* warning;
    };
    const Case cases[] = {
        {{{27, 64}}, "the bank says 64 programs of 800 parameters; read as 128 of 800"},
        {{{paramsOfBlock(5) + 2, 0}, {paramsOfBlock(5) + 3, 10}},
         "the bank says 128 programs of 10 parameters; read as 128 of 800"},
        {{{27, 3}, {paramsOfBlock(0) + 3, 9}}, "the bank says 3 programs of 777 parameters; read as 128 of 800"},
        {{{24, 0xFF}}, "the bank says -16777088 programs of 800 parameters; read as 128 of 800"},
    };
    for (const Case& c : cases) {
        auto bytes = ours;
        for (const auto& [offset, value] : c.bytes) bytes[offset] = value;
        bytes.resize(bytes.size() + 100, 0);
        SourceFile file;
        ASSERT_EQ(parseSourceFile(bytes.data(), bytes.size(), file).reason(), "") << c.warning;
        EXPECT_EQ(file.warnings, std::vector<std::string>{c.warning});
        ASSERT_EQ(file.programs.size(), 128u);
        for (std::size_t g = 0; g < 128; ++g)
            ASSERT_EQ(file.programs[g].record.params, expected.programs[g].record.params) << c.warning;
    }

    auto program = encodeProgramFile(currentImage("Single"), kId);
    program[26] = 0;
    program[27] = 10;
    SourceFile file;
    ASSERT_EQ(parseSourceFile(program.data(), program.size(), file).reason(), "");
    EXPECT_EQ(file.warnings, std::vector<std::string>{"the program says 10 parameters; read as 800"});
}

TEST(BankReader, RefusesWhatIsNotARegularBankOrProgram) {
    const auto bank = encodeBankFile(numberedPrograms(), kId);
    const auto program = encodeProgramFile(currentImage("x"), kId);
    auto withTag = [](std::vector<std::uint8_t> bytes, std::size_t offset, const char* tag) {
        std::memcpy(&bytes[offset], tag, 4);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "not a VST bank or program file"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '\n'}, "not a VST bank or program file"},
        {"wrong magic", withTag(bank, 0, "CcnX"), "not a VST bank or program file"},
        {"a zip", withTag(bank, 0, "PK\x03\x04"), "a zip archive, which is read only from a file named *.zip"},
        {"an empty zip",
         {'P', 'K', 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "a zip archive, which is read only from a file named *.zip"},
        {"short bank", std::vector<std::uint8_t>(bank.begin(), bank.end() - 1),
         "bank is too short (416923 bytes, needs 416924)"},
        {"short program", std::vector<std::uint8_t>(program.begin(), program.end() - 4),
         "program file is too short (3252 bytes, needs 3256)"},
        {"bank chunk", withTag(bank, 8, "FBCh"), "opaque chunk file: only regular banks and programs can be converted"},
        {"program chunk", withTag(program, 8, "FPCh"),
         "opaque chunk file: only regular banks and programs can be converted"},
        {"other kind", withTag(bank, 8, "Abcd"), "unknown VST file kind"},
    };
    for (const Case& c : cases) {
        SourceFile file;
        EXPECT_EQ(parseSourceFile(c.bytes.data(), c.bytes.size(), file).reason(), c.reason) << c.what;
        EXPECT_TRUE(file.programs.empty()) << c.what;
    }
}

TEST(BankReader, ReadsFilesAndReportsOnesThatCannotBeOpened) {
    test_support::ScratchFolder folder;
    const auto path = folder.write("bank.fxb", encodeBankFile(numberedPrograms(), kId));
    SourceFile file;
    EXPECT_EQ(readSourceFile(path, file).reason(), "");
    EXPECT_EQ(file.programs.size(), 128u);
    EXPECT_TRUE(readSourceFile(folder / "missing.fxb", file).reason().starts_with("cannot open"));
}

}  // namespace
}  // namespace qvx

#include "support/ascii_text.h"
#include "support/file_name_cleaning.h"
#include "support/natural_order.h"
#include "support/patch_file_names.h"
#include "support/path_parts.h"
#include "support/source_files.h"
#include "support/step_result.h"
#include "support/unique_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace qvx {
namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

std::string applied(void (*operation)(char*), const std::string& input) {
    char buffer[kNameBufferSize] = {};
    input.copy(buffer, kNameBufferSize - 1);
    operation(buffer);
    return buffer;
}

TEST(NameHelpers, DirectoryPart) {
    const TextCase cases[] = {
        {"C:\\banks\\bass.fxb", "C:\\banks\\"},         {"bass.fxb", "bass"},         {"C:\\my.banks\\bass", "C:\\"},
        {"/home/me/banks/bass.fxb", "/home/me/banks/"}, {"C:\\a/b\\c.fxb", "C:\\a/"},  // "/" is searched first
    };
    for (const TextCase& c : cases) {
        char destination[kNameBufferSize];
        directoryPart(c.input.c_str(), destination);
        EXPECT_EQ(std::string(destination), c.expected) << c.input;
    }
}

TEST(NameHelpers, CleanFileName) {
    const TextCase cases[] = {
        {"Bass: Sub/Low", "Bass- Sub Low"},
        {"A|B*C", "A B C"},
        {"<\"x\">\\", "  x   "},
        {"What?", "What "},  // Windows refuses "?" in a file name
        {"abcdefghijklmnopqrstuvwxyz1234", "abcdefghijklmnopqrstuvwx"},
        {"Sup\xE9r", "Sup"},
        {"Tab\there", "Tab"},
        {"Del\x7F", "Del\x7F"},
        {"", ""},
    };
    for (const TextCase& c : cases) EXPECT_EQ(applied(cleanFileName, c.input), c.expected) << c.input;
}

TEST(NameHelpers, TrimLeadingUnprintable) {
    const TextCase cases[] = {
        {"   Bass  ", "Bass  "}, {"   ", "   "},     {"", ""},
        {"\t\x01 X", "X"},       {"\x80\xFFY", "Y"},  // bytes from 0x80 count as blanks
    };
    for (const TextCase& c : cases) EXPECT_EQ(applied(trimLeadingUnprintable, c.input), c.expected) << c.input;
}

TEST(NameHelpers, ProgramFileName) {
    struct Case {
        std::string stored;
        int number;
        std::string expected;
    };
    const Case cases[] = {
        {"  Deep: Sub/Bass", 1, "Deep- Sub Bass"},
        {"Pad ", 1, "Pad "},
        {"Why?", 1, "Why "},
        {"", 7, "Program 007"},
        {"    ", 12, "Program 012"},
        {"?*", 128, "Program 128"},  // nothing visible is left after cleaning
        {"Con", 1, "Con_"},
        {"aux.1", 1, "aux_.1"},
        {"Nul ", 1, "Nul_ "},
        {"nul .x", 1, "nul_ .x"},
        {"COM1", 1, "COM1_"},
        {"lpt9.bass", 1, "lpt9_.bass"},
        {"COM0", 1, "COM0"},
        {"Console", 1, "Console"},
        {"Prn2", 1, "Prn2"},
        {"CON:", 1, "CON-"},
    };
    for (const Case& c : cases) EXPECT_EQ(programFileName(c.stored, c.number), c.expected) << c.stored;
}

TEST(NameHelpers, UniqueNamesCountUpIgnoringCase) {
    UniqueNames names;
    EXPECT_EQ(names.claim("Init", ".repatch"), "Init");
    EXPECT_EQ(names.claim("Init", ".repatch"), "Init 2");
    EXPECT_EQ(names.claim("INIT", ".repatch"), "INIT 3");
    EXPECT_EQ(names.claim("Init 2", ".repatch"), "Init 2 2");
    EXPECT_EQ(names.claim("Bass", ".repatch"), "Bass");
    EXPECT_EQ(names.claim("bass", ""), "bass");  // another extension is another file
}

TEST(NameHelpers, UniqueNamesSkipSuffixesTakenByOtherNames) {
    UniqueNames names;
    EXPECT_EQ(names.claim("Pad 3", ".repatch"), "Pad 3");
    EXPECT_EQ(names.claim("pad", ".repatch"), "pad");
    EXPECT_EQ(names.claim("Pad", ".repatch"), "Pad 2");
    EXPECT_EQ(names.claim("Pad", ".repatch"), "Pad 4");
    EXPECT_EQ(names.claim("Pad 5", ".repatch"), "Pad 5");
    EXPECT_EQ(names.claim("PAD", ".repatch"), "PAD 6");
    for (int n = 7; n <= 3000; ++n) ASSERT_EQ(names.claim("Pad", ".repatch"), "Pad " + std::to_string(n));
}

TEST(NameHelpers, BankFolderNamesStayInsideTheExportFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"Basses", "Basses"},
        {"..", "Bank"},
        {".", "Bank"},
        {"", "Bank"},
        {"a/../b", "a .. b"},
        {"a\\b", "a b"},
        {"Old: 2019", "Old- 2019"},
        {"name. ", "name"},
        {"CON", "CON_"},
        {"aux.old", "aux_.old"},
        {".hidden", ".hidden"},
        {"tab\tstop", "tab stop"},
        {"  lead", "lead"},
        {"\t lead ", "lead"},
        {"  CON", "CON_"},
        {" ..", "Bank"},
    };
    for (const auto& [stem, folder] : cases) EXPECT_EQ(bankFolderName(stem), folder) << stem;
}

// Each name sorts after every name before it; every permutation the sort is
// given ends in this order.
TEST(NameHelpers, NaturalOrderAsFileManagersShowIt) {
    const std::vector<std::string> sorted = {
        "",
        "2 bank.fxb",
        "10 bank.fxb",
        "Bank.fxb",  // a dot sorts before the blank of its longer variants
        "bank.fxb",  // equal ignoring case: the bytes decide
        "Bank 1.fxb",
        "bank 01.fxb",  // the same number, with a leading zero
        "bank 2.fxb",
        "BANK 3.fxb",
        "bank 10.fxb",
        "bank 10a.fxb",
        "bank 10b.fxb",
        "bank 99999999999999999999998.fxb",  // longer than any integer type
        "bank 99999999999999999999999.fxb",
        "bank 100000000000000000000000.fxb",
        "bank-1.fxb",
        "bank_1.fxb",
        "banks.fxb",
        "b\xC3\xA9 1.fxb",  // beyond ASCII, by code point
        "b\xC3\xA9 2.fxb",
    };
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        EXPECT_FALSE(naturalLess(sorted[i], sorted[i])) << sorted[i];
        for (std::size_t j = i + 1; j < sorted.size(); ++j) {
            EXPECT_TRUE(naturalLess(sorted[i], sorted[j])) << sorted[i] << " < " << sorted[j];
            EXPECT_FALSE(naturalLess(sorted[j], sorted[i])) << sorted[j] << " < " << sorted[i];
        }
    }
    std::vector<std::string> shuffled(sorted.rbegin(), sorted.rend());
    std::rotate(shuffled.begin(), shuffled.begin() + 7, shuffled.end());
    std::sort(shuffled.begin(), shuffled.end(),
              [](const std::string& a, const std::string& b) { return naturalLess(a, b); });
    EXPECT_EQ(shuffled, sorted);
}

TEST(NameHelpers, NaturalPathOrderGoesComponentByComponent) {
    std::vector<std::filesystem::path> paths = {"lib/bank 10/a.fxb", "lib/bank 2/b.fxb",    "lib/bank 2.fxb",
                                                "lib/Bank 1/z.fxb",  "lib/bank 2/a 10.fxb", "lib/bank 2/a 9.fxb"};
    std::sort(paths.begin(), paths.end(), naturalPathLess);
    // A folder's files follow it directly, before a longer name beside it.
    const std::vector<std::filesystem::path> expected = {"lib/Bank 1/z.fxb",    "lib/bank 2/a 9.fxb",
                                                         "lib/bank 2/a 10.fxb", "lib/bank 2/b.fxb",
                                                         "lib/bank 2.fxb",      "lib/bank 10/a.fxb"};
    EXPECT_EQ(paths, expected);
    EXPECT_TRUE(naturalPathLess("lib", "lib/a.fxb"));
    EXPECT_FALSE(naturalPathLess("lib/a.fxb", "lib"));
}

// ASCII case, as extensions and the natural order fold it: every capital
// from A to Z and nothing else, the ends of the alphabet and their
// neighbours included, checked against a spelled-out alphabet.
TEST(NameHelpers, AsciiCaseFoldsTheWholeAlphabetAndNothingElse) {
    const std::string capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ", small = "abcdefghijklmnopqrstuvwxyz";
    for (int c = 0; c < 256; ++c) {
        const char byte = static_cast<char>(c);
        const std::size_t place = capitals.find(byte);
        EXPECT_EQ(asciiLower(byte), place == std::string::npos ? byte : small[place]) << c;
    }
    EXPECT_EQ(asciiLower("@AZ[`az{"), "@az[`az{");
    for (const char* name : {"Z.FXB", "z.fxb", "ZZ.Fxb", "a.fXb"}) EXPECT_TRUE(isBankFile(name)) << name;
    for (const char* name : {"a.FXP", "z.fxP"}) EXPECT_TRUE(isSourceFile(name)) << name;
    for (const char* name : {"a.fx", "a.fxz", "a.fxa", "a.fx["}) EXPECT_FALSE(isSourceFile(name)) << name;
    // Unfolded, "Z" (0x5A) would come before "a" (0x61), and "Alpha" after "_".
    EXPECT_TRUE(naturalLess("alpha", "Zeta"));
    EXPECT_FALSE(naturalLess("Zeta", "alpha"));
    EXPECT_TRUE(naturalLess("_", "Alpha"));
}

// A step that fails without saying why still fails, with a reason a reader
// sees, so that no caller can take it for done.
TEST(NameHelpers, AFailureIsNeverWithoutAReason) {
    const StepResult failed = StepResult::failed("");
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.reason(), "failed");
    EXPECT_TRUE(StepResult().ok());
}

}  // namespace
}  // namespace qvx

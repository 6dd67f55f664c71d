// The demo bank converted in memory, held byte for byte against committed
// patch files. The same files must come out of every build.

#include <gtest/gtest.h>

#include "conversion/bank_reader.h"
#include "conversion/program_conversion.h"
#include "conversion/repatch_writer.h"
#include "conversion/version_migration.h"
#include "tests/test_support.h"
#include "tools/demo_bank.h"

namespace qvx {
namespace {

TEST(Golden, DemoBankProgramsMatchTheCommittedPatches) {
    const auto bytes = encodeBankFile(demo::demoPrograms(), 0x51565842);
    SourceFile bank;
    ASSERT_EQ(parseSourceFile(bytes.data(), bytes.size(), bank), "");
    migrateSourceFile(bank);
    struct Golden {
        std::size_t program;
        const char* file;
    };
    // A program saved at version 0 with the gater in slot 1; one at an
    // intermediate version with the gater in slot 2.
    for (const Golden golden : {Golden{4, "Growl Stab.repatch"}, Golden{7, "Dirty Pad.repatch"}}) {
        PropertySet set;
        convertProgram(bank.programs[golden.program].record, set);
        const std::string expected = test_support::readFile(std::filesystem::path(QVX_GOLDEN_DIR) / golden.file);
        ASSERT_FALSE(expected.empty()) << golden.file;
        EXPECT_TRUE(test_support::samePatchText(patchText(set, "com.tesmar.QuorvexRE"), expected)) << golden.file;
    }
}

// What a failing comparison above says: where, in which property, and what.
TEST(Golden, ADifferenceIsNamedByItsLineAndProperty) {
    PropertySet set;
    const std::string expected = patchText(set, "x");
    set.values[1] = 0.5f;  // pan
    const ::testing::AssertionResult changedValue = test_support::samePatchText(patchText(set, "x"), expected);
    ASSERT_FALSE(changedValue);
    EXPECT_STREQ(changedValue.message(),
                 "first difference in line 12, property \"pan\": expected \"               0\", got "
                 "\"               0.5\"");
    const ::testing::AssertionResult cut =
        test_support::samePatchText(expected.substr(0, expected.size() - 17), expected);
    EXPECT_STREQ(cut.message(),
                 "first difference in line 1936, property \"filter_path\": expected \"</JukeboxPatch>\", got the end "
                 "of the text");
}

}  // namespace
}  // namespace qvx

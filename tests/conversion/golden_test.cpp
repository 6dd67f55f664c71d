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
        const std::string expected = testing::readFile(std::filesystem::path(QVX_GOLDEN_DIR) / golden.file);
        ASSERT_FALSE(expected.empty()) << golden.file;
        EXPECT_TRUE(patchText(set, "com.tesmar.QuorvexRE") == expected) << golden.file;
    }
}

}  // namespace
}  // namespace qvx

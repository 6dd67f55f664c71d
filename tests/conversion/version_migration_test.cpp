#include "conversion/version_migration.h"

#include <gtest/gtest.h>
#include <limits>

#include "conversion/choice_math.h"

namespace qvx {
namespace {

ProgramRecord programAt(float version, float layoutFlag = 1.0f) {
    ProgramRecord program;
    program.params[kVersionParam] = version;
    program.params[kLayoutFlagParam] = layoutFlag;
    return program;
}

float migrated(ProgramRecord program, std::size_t index) {
    migrateProgram(program);
    return program.params[index];
}

TEST(VersionMigration, OscillatorTypesPassThroughEveryStep) {
    struct Case {
        float source, result;
    };
    for (const Case c : {Case{0.5f, 0.25388518f}, Case{1.0f, 0.60778576f}}) {
        ProgramRecord program = programAt(0.0f);
        program.params[17] = c.source;
        program.params[27] = c.source;
        migrateProgram(program);
        EXPECT_EQ(program.params[17], c.result) << c.source;
        EXPECT_EQ(program.params[27], c.result) << c.source;
        EXPECT_EQ(program.params[kVersionParam], 0.115f);
    }
}

TEST(VersionMigration, StepsRunFromTheSavedVersionOn) {
    EXPECT_EQ(migrated(programAt(0.005f), kVersionParam), 0.115f);
    EXPECT_EQ(migrated(programAt(0.12f), kVersionParam), 0.12f);

    ProgramRecord current = programAt(0.115f);
    for (std::size_t k = 0; k < 800; ++k) current.params[k] = static_cast<float>(k % 97) / 97.0f;
    current.params[kVersionParam] = 0.115f;
    current.params[kLayoutFlagParam] = 1.0f;
    ProgramRecord untouched = current;
    migrateProgram(current);
    EXPECT_EQ(current.params, untouched.params);
}

TEST(VersionMigration, LowSubLevelsAreRaisedAtStepFour) {
    ProgramRecord program = programAt(0.045f);
    program.params[22] = 0.01f;  // the float lies just below the double 0.01
    program.params[32] = 0.0101f;
    migrateProgram(program);
    EXPECT_EQ(program.params[22], 0.5f);
    EXPECT_EQ(program.params[32], 0.0101f);
}

TEST(VersionMigration, ReverbTypeGetsItsSeventhParameterAtStepEight) {
    ProgramRecord program = programAt(0.085f);
    program.params[170] = 4.5f / 24.99f;
    program.params[171] = 5.5f / 24.99f;
    program.params[197] = 0.1f;
    program.params[198] = 0.1f;
    migrateProgram(program);
    EXPECT_EQ(program.params[197], 0.75f);
    EXPECT_EQ(program.params[198], 0.1f);
}

TEST(VersionMigration, RemapIndexesOutsideTheTablesAreHeldToItsEnds) {
    auto typeAfter = [](float source) {
        ProgramRecord program = programAt(0.015f);  // steps 1 and 3 both run
        program.params[17] = source;
        return migrated(program, 17);
    };
    EXPECT_EQ(typeAfter(0.95f), typeAfter(45.5f / 49.99f));
    EXPECT_EQ(typeAfter(1e30f), typeAfter(45.5f / 49.99f));
    EXPECT_EQ(typeAfter(-0.5f), typeAfter(0.0f));
    EXPECT_EQ(typeAfter(std::numeric_limits<float>::quiet_NaN()), typeAfter(0.0f));
}

TEST(VersionMigration, LayoutFlagDecidesTheLayoutConversion) {
    struct Case {
        float flag;
        bool runs;
    };
    for (const Case c : {Case{1.0f, false}, Case{0.5026f, false}, Case{0.5f, true}, Case{0.0f, true}}) {
        ProgramRecord program = programAt(0.115f, c.flag);
        program.params[220] = 0.7f;
        migrateProgram(program);
        EXPECT_EQ(program.params[370] == 0.7f, c.runs) << c.flag;
        EXPECT_EQ(program.params[kLayoutFlagParam], c.runs ? 1.0f : c.flag);
    }
}

TEST(VersionMigration, LayoutConversionCopiesTheSequencerBlock) {
    ProgramRecord program = programAt(0.115f, 0.0f);
    for (std::size_t k = 200; k < 520; ++k) program.params[k] = static_cast<float>(k) / 1000.0f;
    const ProgramRecord before = program;
    migrateProgram(program);
    for (std::size_t k = 0; k < 16; ++k) {
        for (std::size_t row = 0; row < 6; ++row)
            EXPECT_EQ(program.params[370 + 16 * row + k], before.params[220 + 16 * row + k]);
        EXPECT_EQ(program.params[466 + k], before.params[466 + k]);
        EXPECT_EQ(program.params[482 + k], before.params[330 + k]);
        EXPECT_EQ(program.params[498 + k], before.params[346 + k]);
    }
    EXPECT_EQ(program.params[362], before.params[210]);
    EXPECT_EQ(program.params[367], before.params[217]);
}

TEST(VersionMigration, LayoutConversionRenumbersModesAndTheSequencerSetting) {
    const std::int32_t expectedModes[] = {0, 2, 4, 5, 4, 5, 6, 7};
    for (std::int32_t mode = 0; mode < 8; ++mode) {
        ProgramRecord program = programAt(0.115f, 0.0f);
        program.params[6] = encodeChoice(mode, 0.12515645f);
        migrateProgram(program);
        EXPECT_EQ(program.params[6], encodeChoice(expectedModes[mode], 0.12515645f)) << mode;
    }
    ProgramRecord low = programAt(0.115f, 0.0f), high = programAt(0.115f, 0.0f);
    low.params[212] = 0.3f;
    high.params[212] = 0.6f;
    EXPECT_EQ(migrated(low, 212), 0.3f);
    EXPECT_EQ(migrated(high, 212), 0.50167227f);
}

}  // namespace
}  // namespace qvx

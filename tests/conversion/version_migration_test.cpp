#include "conversion/version_migration.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <limits>

#include "conversion/choice_math.h"
#include "conversion/source_layout.h"

namespace qvx {
namespace {

// The one written value: what a program of today's synthesizer stores.
constexpr float kCurrentVersion = storedVersion(kCurrentProgramVersion);
static_assert(kCurrentVersion == 0.115f);

ProgramRecord programAt(float version, float layoutFlag = 1.0f) {
    ProgramRecord program;
    program.params[source::version] = version;
    program.params[source::layoutFlag] = layoutFlag;
    return program;
}

float migrated(ProgramRecord program, std::size_t index) {
    migrateProgram(program);
    return program.params[index];
}

TEST(VersionMigration, OscillatorTypesPassThroughEveryRevision) {
    struct Case {
        float source, result;
    };
    for (const Case c : {Case{0.5f, 0.25388518f}, Case{1.0f, 0.60778576f}}) {
        ProgramRecord program = programAt(0.0f);
        program.params[source::oscType1] = c.source;
        program.params[source::oscType2] = c.source;
        migrateProgram(program);
        EXPECT_EQ(program.params[source::oscType1], c.result) << c.source;
        EXPECT_EQ(program.params[source::oscType2], c.result) << c.source;
        EXPECT_EQ(program.params[source::version], kCurrentVersion);
    }
}

TEST(VersionMigration, RevisionsRunFromTheSavedVersionOn) {
    EXPECT_EQ(migrated(programAt(storedVersion(0)), source::version), kCurrentVersion);
    EXPECT_EQ(migrated(programAt(0.12f), source::version), 0.12f);

    ProgramRecord current = programAt(kCurrentVersion);
    for (std::size_t k = 0; k < kFileParamCount; ++k) current.params[k] = static_cast<float>(k % 97) / 97.0f;
    current.params[source::version] = kCurrentVersion;
    current.params[source::layoutFlag] = 1.0f;
    ProgramRecord untouched = current;
    migrateProgram(current);
    EXPECT_EQ(current.params, untouched.params);
}

// Both renumbering tables entry by entry: a type saved at version 1 passes
// through both, one saved at version 3 through the second only, and the
// growth revisions after them keep the entry.
TEST(VersionMigration, OscillatorTypesAreRenumberedEntryByEntry) {
    // As the renumbering revisions insert entries: at 25 and 28 to 31, then at 27 and 28.
    auto firstRenumbering = [](std::int32_t n) { return n <= 24 ? n : n <= 26 ? n + 1 : n + 5; };
    auto secondRenumbering = [](std::int32_t n) { return n <= 26 ? n : n + 2; };
    auto typeAfterMigration = [](float version, std::int32_t type) {
        ProgramRecord program = programAt(version);
        program.params[source::oscType1] = encodeChoice(type, 0.020004f);
        program.params[source::oscType2] = encodeChoice(type, 0.020004f);
        migrateProgram(program);
        EXPECT_EQ(program.params[source::oscType1], program.params[source::oscType2]);
        return decodeChoice(program.params[source::oscType1], 64.99f);  // the current 65 types
    };
    for (std::int32_t type = 0; type < 46; ++type)
        EXPECT_EQ(typeAfterMigration(storedVersion(1), type), std::min(secondRenumbering(firstRenumbering(type)), 50))
            << "type " << type << " saved at version 1";
    for (std::int32_t type = 0; type < 49; ++type)
        EXPECT_EQ(typeAfterMigration(storedVersion(3), type), secondRenumbering(type))
            << "type " << type << " saved at version 3";
}

TEST(VersionMigration, LowSubLevelsAreRaisedByVersion5) {
    ProgramRecord program = programAt(storedVersion(4));
    program.params[source::oscSub1] = 0.01f;  // the float lies just below the double 0.01
    program.params[source::oscSub2] = 0.0101f;
    migrateProgram(program);
    EXPECT_EQ(program.params[source::oscSub1], 0.5f);
    EXPECT_EQ(program.params[source::oscSub2], 0.0101f);
}

TEST(VersionMigration, ReverbTypeGetsItsSeventhParameterFromVersion9) {
    ProgramRecord program = programAt(storedVersion(8));
    program.params[source::fx1Type] = 4.5f / source::effectTypeSteps;
    program.params[source::fx2Type] = 5.5f / source::effectTypeSteps;
    program.params[source::fx1Parameter7] = 0.1f;
    program.params[source::fx2Parameter7] = 0.1f;
    migrateProgram(program);
    EXPECT_EQ(program.params[source::fx1Parameter7], 0.75f);
    EXPECT_EQ(program.params[source::fx2Parameter7], 0.1f);
}

TEST(VersionMigration, RemapIndexesOutsideTheTablesAreHeldToItsEnds) {
    auto typeAfter = [](float source) {
        ProgramRecord program = programAt(storedVersion(1));  // both renumberings run
        program.params[source::oscType1] = source;
        return migrated(program, source::oscType1);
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
        ProgramRecord program = programAt(kCurrentVersion, c.flag);
        program.params[source::seqTiedFirst] = 0.7f;
        migrateProgram(program);
        EXPECT_EQ(program.params[source::seq2RowsFirst] == 0.7f, c.runs) << c.flag;
        EXPECT_EQ(program.params[source::layoutFlag], c.runs ? 1.0f : c.flag);
    }
}

TEST(VersionMigration, LayoutConversionCopiesTheSequencerBlock) {
    ProgramRecord program = programAt(kCurrentVersion, 0.0f);
    for (std::size_t k = 200; k < 520; ++k) program.params[k] = static_cast<float>(k) / 1000.0f;
    const ProgramRecord before = program;
    migrateProgram(program);
    using namespace source;
    for (std::size_t k = 0; k < sequencerSteps; ++k) {
        for (std::size_t row = 0; row < sequencerRows; ++row)
            EXPECT_EQ(program.params[seq2RowsFirst + sequencerSteps * row + k],
                      before.params[seqTiedFirst + sequencerSteps * row + k]);
        // Between the rows and the oscillator choices: not written.
        EXPECT_EQ(program.params[seq2RowsFirst + sequencerRows * sequencerSteps + k],
                  before.params[seq2RowsFirst + sequencerRows * sequencerSteps + k]);
        EXPECT_EQ(program.params[seq2Osc1First + k], before.params[seqOsc1First + k]);
        EXPECT_EQ(program.params[seq2Osc2First + k], before.params[seqOsc2First + k]);
    }
    EXPECT_EQ(program.params[seq2Steps], before.params[seqSteps]);
    EXPECT_EQ(program.params[seq2Speed], before.params[seqSpeed]);
}

TEST(VersionMigration, LayoutConversionRenumbersModesAndTheSequencerSetting) {
    const std::int32_t expectedModes[] = {0, 2, 4, 5, 4, 5, 6, 7};
    for (std::int32_t mode = 0; mode < 8; ++mode) {
        ProgramRecord program = programAt(kCurrentVersion, 0.0f);
        program.params[source::mode] = encodeChoice(mode, 0.12515645f);
        migrateProgram(program);
        EXPECT_EQ(program.params[source::mode], encodeChoice(expectedModes[mode], 0.12515645f)) << mode;
    }
    ProgramRecord low = programAt(kCurrentVersion, 0.0f), high = programAt(kCurrentVersion, 0.0f);
    low.params[source::seqSetting] = 0.3f;
    high.params[source::seqSetting] = 0.6f;
    EXPECT_EQ(migrated(low, source::seqSetting), 0.3f);
    EXPECT_EQ(migrated(high, source::seqSetting), 0.50167227f);
}

}  // namespace
}  // namespace qvx

#include "conversion/effect_conversion.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "conversion/program_conversion.h"
#include "tests/test_support.h"

namespace qvx {
namespace {

using testing::currentProgram;
using testing::positionOf;
using testing::textOf;
using testing::valueOf;

PropertySet converted(const ProgramRecord& program) {
    PropertySet set;
    convertProgram(program, set);
    return set;
}

std::string numbered(const char* stem, int number) {
    std::string name = stem;
    name += std::to_string(number);
    return name;
}

float typeValue(int type) { return (static_cast<float>(type) + 0.5f) / 24.99f; }

std::string gateSteps(const PropertySet& set, const char* side) {
    std::string steps;
    for (int k = 1; k <= 16; ++k) {
        std::string name = "gate_";
        name += side;
        name += k < 10 ? "_0" : "_";
        name += std::to_string(k);
        steps += textOf(set, name) == "true" ? '1' : '0';
    }
    return steps;
}

TEST(EffectConversion, UnselectedTypesHoldTheirQuantisedDefaults) {
    const PropertySet set = converted(currentProgram());  // both slots select "none"
    const std::pair<const char*, float> defaults[] = {
        {"fx1_monodelay_1", 8},       {"fx2_stereodelay_1", 10},  {"fx1_stereodelay_2", 8}, {"fx2_comb_4", 3},
        {"fx1_chorusdelay_5", 8},     {"fx1_flanger_3", 13},      {"fx2_phaser_1", 3},      {"fx1_phaser_5", 13},
        {"fx1_wahwah_3", 14},         {"fx2_autopan_2", 14},      {"fx1_gater_1", 14},      {"fx1_reverb_mix", 0.11f},
        {"fx2_reverb_7", 0.75f},      {"fx1_gater_5", 0.333333f}, {"fx2_stereodelay_8", 1}, {"fx1_ampsim_1", 0},
        {"fx2_multidistort_8", 0.5f}, {"fx1_eq_mix", 0.53f},
    };
    for (const auto& [property, value] : defaults) EXPECT_EQ(valueOf(set, property), value) << property;
}

TEST(EffectConversion, SelectedTypeTakesTheSlotParametersAndMix) {
    ProgramRecord program = currentProgram();
    program.params[170] = 0.0f;  // slot 1: none
    program.params[171] = typeValue(4);
    for (int j = 1; j <= 8; ++j) {
        program.params[static_cast<std::size_t>(176 + 3 * j)] = 0.01f * static_cast<float>(j);
        program.params[static_cast<std::size_t>(177 + 3 * j)] = 0.1f * static_cast<float>(j);
    }
    program.params[173] = 0.42f;
    program.params[174] = 0.24f;
    const PropertySet set = converted(program);
    for (int j = 1; j <= 8; ++j) EXPECT_EQ(valueOf(set, numbered("fx1_none_", j)), 0.01f * static_cast<float>(j)) << j;
    EXPECT_EQ(valueOf(set, "fx1_none_mix"), 0.42f);
    for (int j = 1; j <= 7; ++j) EXPECT_EQ(valueOf(set, numbered("fx2_reverb_", j)), 0.1f * static_cast<float>(j)) << j;
    EXPECT_EQ(valueOf(set, "fx2_reverb_mix"), 0.24f);
    EXPECT_EQ(valueOf(set, "fx1_reverb_mix"), 0.11f);
}

TEST(EffectConversion, RowSelectionUsesItsOwnOffsetAndIsHeldToTheTable) {
    struct Case {
        float source;
        std::size_t row;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {{0.0f, 0},  {1.0f, 24},  {0.039976008f, 0}, {typeValue(16), 16},
                          {1.5f, 24}, {1e30f, 24}, {-0.5f, 0},        {nan, 0}};
    for (const Case& c : cases) EXPECT_EQ(selectedEffectRow(c.source), c.row) << c.source;

    ProgramRecord program = currentProgram();
    program.params[170] = 1.0f;
    program.params[171] = 7.0f;  // far above the table: the last row
    program.params[179] = 0.9f;  // parameter 1 of slot 1
    program.params[180] = 0.8f;
    const PropertySet set = converted(program);
    EXPECT_EQ(valueOf(set, "fx1_autowah_1"), 0.9f);
    EXPECT_EQ(valueOf(set, "fx2_autowah_1"), 0.8f);
}

TEST(EffectConversion, SelectedSteppedParametersAreQuantised) {
    ProgramRecord program = currentProgram();
    program.params[170] = typeValue(3);
    program.params[176 + 3 * 4] = 1.0f;  // comb_4
    program.params[171] = typeValue(8);
    program.params[177 + 3 * 1] = 1.0f;  // phaser_1
    const PropertySet set = converted(program);
    EXPECT_EQ(valueOf(set, "fx1_comb_4"), 30);
    EXPECT_EQ(valueOf(set, "fx2_phaser_1"), 7);
}

TEST(EffectConversion, GaterPatternsBecomeGateSteps) {
    struct Case {
        float pattern;
        const char* steps;  // step 1 first
    };
    const Case cases[] = {
        {0.0f, "0000000000000000"},
        {0.25f, "1111111111111100"},
        {0.333333f, "1010101010101010"},
        {0.5f, "1111111111111110"},
        {0.75f, "1111111111111101"},
        {1.0f, "1111111111111111"},
        {std::numeric_limits<float>::quiet_NaN(), "0000000000000000"},
    };
    for (const Case& c : cases) {
        ProgramRecord program = currentProgram();
        program.params[170] = typeValue(16);
        program.params[194] = c.pattern;
        program.params[197] = 1.0f - c.pattern;
        const PropertySet set = converted(program);
        EXPECT_EQ(gateSteps(set, "l"), c.steps) << c.pattern;
        EXPECT_EQ(valueOf(set, "gate_l_01"), c.steps[0] == '1' ? 1.0f : 0.0f);
    }
}

TEST(EffectConversion, SlotTwoGaterWinsAndGatesNeverLeakIntoLaterPrograms) {
    ProgramRecord both = currentProgram();
    both.params[170] = typeValue(16);
    both.params[171] = typeValue(16);
    both.params[194] = 1.0f;
    both.params[197] = 1.0f;
    both.params[195] = 0.333333f;
    both.params[198] = 0.0f;
    PropertySet set;
    convertProgram(both, set);
    EXPECT_EQ(gateSteps(set, "l"), "1010101010101010");
    EXPECT_EQ(gateSteps(set, "r"), "0000000000000000");

    convertProgram(currentProgram(), set);  // no gater: fresh, all "false"
    EXPECT_EQ(gateSteps(set, "l"), "0000000000000000");
    EXPECT_EQ(valueOf(set, "gate_l_01"), 0.0f);
}

}  // namespace
}  // namespace qvx

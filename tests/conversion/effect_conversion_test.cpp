#include "conversion/effect_conversion.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

#include "conversion/program_conversion.h"
#include "conversion/source_layout.h"
#include "tests/test_support.h"

namespace qvx {
namespace {

using test_support::currentProgram;
using test_support::positionOf;
using test_support::textOf;
using test_support::valueOf;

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

float typeValue(int type) { return (static_cast<float>(type) + 0.5f) / source::effectTypeSteps; }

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

// Every type's defaults as a file shows them while its slot selects another
// type: the stepped parameters quantised, cells the device never sets as 0.
TEST(EffectConversion, EveryUnselectedTypeHoldsItsDefaultsInBothSlots) {
    struct Defaults {
        const char* family;
        std::vector<float> parameters;  // 1 to the type's count
        float mix;
    };
    const Defaults defaults[] = {
        {"none", {0, 0, 0, 0, 0, 0, 0, 0}, 0.166f},
        {"monodelay", {8, 0.6f, 0.92f, 0.19f, 0, 0, 0}, 0.166f},
        {"stereodelay", {10, 8, 0.69f, 0.5f, 0.91f, 0.19f, 0, 1}, 0.166f},
        {"comb", {0.1f, 0.75f, 0, 3, 0.75f, 0, 0, 0}, 0.166f},
        {"reverb", {0.69f, 0.79f, 0.09f, 0.97f, 0.06f, 0, 0.75f}, 0.11f},
        {"chorus", {0.481f, 0.44f, 0.42f, 0.36f, 0.98f, 0}, 0.166f},
        {"chorusdelay", {0.41f, 0.34f, 0.65f, 0.35f, 8, 0.36f, 0}, 0.37f},
        {"flanger", {0.15f, 1, 13, 0.91f, 0, 0.92f, 0.19f}, 0.25f},
        {"phaser", {3, 0.53f, 0.57f, 0.85f, 13, 0.91f, 0.68f}, 0.5f},
        {"wahwah", {0, 1, 14, 0.5f, 0, 0, 0}, 1},
        {"distort", {0.88f, 0.72f, 0.57f, 0.46f, 0.81f, 0.28f, 0.5f}, 0.89f},
        {"lowfi", {0.52f, 0.95f, 1, 0.45f}, 0.166f},
        {"ampsim", {0, 0, 0.5f, 0.5f, 0.5f}, 0.166f},
        {"waveshaper", {0, 0, 0, 1, 0, 0}, 1},
        {"widener", {1, 0.24f, 0.31f, 0.92f, 0.19f}, 0.166f},
        {"autopan", {1, 14}, 1},
        {"gater", {14, 0.7f, 0, 0, 0.333333f}, 1},
        {"bass", {0.75f, 0, 0, 0.5f}, 1},
        {"filter", {0, 0.5f, 0, 0}, 1},
        {"eq", {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, 0.53f},
        {"compressor", {0.5f, 0.29f, 0.2f, 0.2f, 0.5f}, 1},
        {"ensemble", {0.49f, 0.36f, 0.685f, 0.34f, 0.855f, 1}, 0.166f},
        {"cab", {0, 0, 0.5f, 0.5f, 0.5f}, 0.166f},
        {"multidistort", {0, 0.5f, 0, 0, 0, 1, 0, 0.5f}, 1},
        {"autowah", {0, 0.25f, 1, 0.5f, 0.2f, 0.25f}, 1},
    };
    ASSERT_EQ(std::size(defaults), kEffectTypeCount);
    // Both slots on "none" show every other type's defaults; both on
    // monodelay show those of "none".
    for (const int selected : {0, 1}) {
        ProgramRecord program = currentProgram();
        program.params[source::fx1Type] = typeValue(selected);
        program.params[source::fx2Type] = typeValue(selected);
        const PropertySet set = converted(program);
        for (std::size_t t = 0; t < kEffectTypeCount; ++t) {
            if (static_cast<int>(t) == selected || (selected == 1 && t != 0)) continue;
            for (const char* slot : {"fx1_", "fx2_"}) {
                const std::string prefix = std::string(slot) + defaults[t].family + "_";
                for (std::size_t j = 0; j < defaults[t].parameters.size(); ++j) {
                    const std::string property = numbered(prefix.c_str(), static_cast<int>(j + 1));
                    EXPECT_EQ(valueOf(set, property), defaults[t].parameters[j]) << property;
                }
                EXPECT_EQ(valueOf(set, prefix + "mix"), defaults[t].mix) << prefix << "mix";
            }
        }
    }
}

TEST(EffectConversion, SelectedTypeTakesTheSlotParametersAndMix) {
    ProgramRecord program = currentProgram();
    program.params[source::fx1Type] = 0.0f;  // slot 1: none
    program.params[source::fx2Type] = typeValue(4);
    for (int j = 1; j <= 8; ++j) {
        program.params[source::effectParameter(1, j)] = 0.01f * static_cast<float>(j);
        program.params[source::effectParameter(2, j)] = 0.1f * static_cast<float>(j);
    }
    program.params[source::fx1Mix] = 0.42f;
    program.params[source::fx2Mix] = 0.24f;
    const PropertySet set = converted(program);
    for (int j = 1; j <= 8; ++j) EXPECT_EQ(valueOf(set, numbered("fx1_none_", j)), 0.01f * static_cast<float>(j)) << j;
    EXPECT_EQ(valueOf(set, "fx1_none_mix"), 0.42f);
    for (int j = 1; j <= 7; ++j) EXPECT_EQ(valueOf(set, numbered("fx2_reverb_", j)), 0.1f * static_cast<float>(j)) << j;
    EXPECT_EQ(valueOf(set, "fx2_reverb_mix"), 0.24f);
    EXPECT_EQ(valueOf(set, "fx1_reverb_mix"), 0.11f);
}

// The stepped parameters, each with the type that owns it.
struct Stepped {
    int type;
    const char* name;  // after the slot's "fxN_"
    int parameter;
    float top;
};
const Stepped kStepped[] = {
    {1, "monodelay_1", 1, 14}, {2, "stereodelay_1", 1, 14}, {2, "stereodelay_2", 2, 14}, {3, "comb_4", 4, 30},
    {3, "comb_8", 8, 30},      {6, "chorusdelay_5", 5, 14}, {7, "flanger_3", 3, 30},     {8, "phaser_1", 1, 7},
    {8, "phaser_5", 5, 30},    {9, "wahwah_3", 3, 30},      {15, "autopan_2", 2, 30},    {16, "gater_1", 1, 30},
};

bool isStepped(const std::string& familyAndNumber) {
    for (const Stepped& s : kStepped)
        if (familyAndNumber == s.name) return true;
    return false;
}

// The effect types as the device names them, with their number of
// parameters: each selected type takes as many slot parameters and its mix.
TEST(EffectConversion, EveryTypeTakesItsOwnParametersInBothSlots) {
    struct Type {
        const char* family;
        int parameters;
    };
    const Type types[] = {
        {"none", 8},       {"monodelay", 7},   {"stereodelay", 8}, {"comb", 8},         {"reverb", 7},
        {"chorus", 6},     {"chorusdelay", 7}, {"flanger", 7},     {"phaser", 7},       {"wahwah", 7},
        {"distort", 7},    {"lowfi", 4},       {"ampsim", 5},      {"waveshaper", 6},   {"widener", 5},
        {"autopan", 2},    {"gater", 5},       {"bass", 4},        {"filter", 4},       {"eq", 5},
        {"compressor", 5}, {"ensemble", 6},    {"cab", 5},         {"multidistort", 8}, {"autowah", 6},
    };
    ASSERT_EQ(std::size(types), kEffectTypeCount);
    // Small enough that a stepped parameter becomes step 0.
    auto slotValue = [](int slot, int j) { return 0.001f * static_cast<float>(10 * slot + j); };
    for (std::size_t t = 0; t < kEffectTypeCount; ++t) {
        ProgramRecord program = currentProgram();
        program.params[source::fx1Type] = typeValue(static_cast<int>(t));
        program.params[source::fx2Type] = typeValue(static_cast<int>(t));
        for (int slot : {1, 2})
            for (int j = 1; j <= 8; ++j) program.params[source::effectParameter(slot, j)] = slotValue(slot, j);
        program.params[source::fx1Mix] = 0.61f;
        program.params[source::fx2Mix] = 0.62f;
        const PropertySet set = converted(program);
        for (int slot : {1, 2}) {
            const std::string family = std::string(types[t].family) + "_";
            const std::string prefix = "fx" + std::to_string(slot) + "_" + family;
            for (int j = 1; j <= types[t].parameters; ++j) {
                const float expected = isStepped(numbered(family.c_str(), j)) ? 0.0f : slotValue(slot, j);
                EXPECT_EQ(valueOf(set, numbered(prefix.c_str(), j)), expected) << numbered(prefix.c_str(), j);
            }
            EXPECT_EQ(valueOf(set, prefix + "mix"), slot == 1 ? 0.61f : 0.62f) << prefix << "mix";
        }
    }
}

// The stepped parameters of both slots, each with its type selected: a
// parameter of 1.0 gives its top step.
TEST(EffectConversion, EverySteppedParameterReachesItsTopStep) {
    for (const Stepped& s : kStepped)
        for (int slot : {1, 2}) {
            ProgramRecord program = currentProgram();
            program.params[slot == 1 ? source::fx1Type : source::fx2Type] = typeValue(s.type);
            program.params[source::effectParameter(slot, s.parameter)] = 1.0f;
            const std::string property = "fx" + std::to_string(slot) + "_" + s.name;
            EXPECT_EQ(valueOf(converted(program), property), s.top) << property;
        }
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
    program.params[source::fx1Type] = 1.0f;
    program.params[source::fx2Type] = 7.0f;  // far above the table: the last row
    program.params[source::effectParameter(1, 1)] = 0.9f;
    program.params[source::effectParameter(2, 1)] = 0.8f;
    const PropertySet set = converted(program);
    EXPECT_EQ(valueOf(set, "fx1_autowah_1"), 0.9f);
    EXPECT_EQ(valueOf(set, "fx2_autowah_1"), 0.8f);
}

TEST(EffectConversion, SelectedSteppedParametersAreQuantised) {
    ProgramRecord program = currentProgram();
    program.params[source::fx1Type] = typeValue(3);
    program.params[source::effectParameter(1, 4)] = 1.0f;  // comb_4
    program.params[source::fx2Type] = typeValue(8);
    program.params[source::effectParameter(2, 1)] = 1.0f;  // phaser_1
    const PropertySet set = converted(program);
    EXPECT_EQ(valueOf(set, "fx1_comb_4"), 30);
    EXPECT_EQ(valueOf(set, "fx2_phaser_1"), 7);
}

// phaser_1 multiplies in double precision: for this one value in 0 to 1.1
// the single-precision rule of the other stepped parameters gives 7.
TEST(EffectConversion, PhaserOneIsWidenedBeforeItsMultiply) {
    for (int slot : {1, 2}) {
        ProgramRecord program = currentProgram();
        program.params[slot == 1 ? source::fx1Type : source::fx2Type] = typeValue(8);
        program.params[source::effectParameter(slot, 1)] = 1.00112641f;
        const std::string property = "fx" + std::to_string(slot) + "_phaser_1";
        EXPECT_EQ(valueOf(converted(program), property), 8) << property;
    }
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
        program.params[source::fx1Type] = typeValue(16);
        program.params[source::fx1Parameter6] = c.pattern;
        program.params[source::fx1Parameter7] = 1.0f - c.pattern;
        const PropertySet set = converted(program);
        EXPECT_EQ(gateSteps(set, "l"), c.steps) << c.pattern;
        EXPECT_EQ(valueOf(set, "gate_l_01"), c.steps[0] == '1' ? 1.0f : 0.0f);
    }
}

TEST(EffectConversion, SlotTwoGaterWinsAndGatesNeverLeakIntoLaterPrograms) {
    ProgramRecord both = currentProgram();
    both.params[source::fx1Type] = typeValue(16);
    both.params[source::fx2Type] = typeValue(16);
    both.params[source::fx1Parameter6] = 1.0f;
    both.params[source::fx1Parameter7] = 1.0f;
    both.params[source::fx2Parameter6] = 0.333333f;
    both.params[source::fx2Parameter7] = 0.0f;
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

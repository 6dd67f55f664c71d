#include "conversion/parameter_mapping.h"

#include <gtest/gtest.h>
#include <limits>

#include "conversion/program_conversion.h"
#include "tests/test_support.h"

namespace qvx {
namespace {

using testing::currentProgram;
using testing::textOf;
using testing::valueOf;

PropertySet mapped(const ProgramRecord& program) {
    PropertySet set;
    mapParameters(program, set);
    return set;
}

struct ValueCase {
    const char* property;
    std::size_t source;
    float sourceValue;
    float expected;
};

TEST(ParameterMapping, ChoicesAndRemaps) {
    const ValueCase cases[] = {
        {"filter_type1", 40, 1.0f, 14},
        {"filter_type1", 40, 0.0f, 0},
        {"mod1_src", 149, 1.0f, 98},
        {"mod1_dest", 157, 1.0f, 102},
        {"osc_semi1", 19, 1.0f, 96},
        {"osc_semi2", 29, 0.0f, 0},
        {"port_mode", 5, 1.2f, 5},
        {"osc_type1 ", 17, 1.0f, 64},
        {"osc_type2", 27, 0.5f, 32},
        {"filter_path", 775, 1.0f, 2},
        {"fx1_type", 170, 1.0f, 24},
        {"seq1_steps", 210, 1.0f, 15},
        {"seq_tied_mode", 219, 1.0f, 3},
        {"seq1_speed", 217, 0.5f, 4},
        {"pitch_bend_up", 76, 1.0f, 15},
        {"unison_mode", 8, 1.0f, 19},
        {"free_lfo_dest", 128, 0.31f, 31},
        {"mod4_mod_src", 168, 0.06f, 5},
        {"fx1_type", 170, 0.039976008f, 1},
        // Values copied bit for bit, without clamping.
        {"volume", 1, 1.7f, 1.7f},
        {"tuning", 786, -0.25f, -0.25f},
        {"seq_step_len", 213, 0.3f, 0.3f},
        {"filter_freq", 41, 0.123f, 0.123f},
    };
    for (const ValueCase& c : cases) {
        ProgramRecord program = currentProgram();
        program.params[c.source] = c.sourceValue;
        EXPECT_EQ(valueOf(mapped(program), c.property), c.expected) << c.property << " from " << c.sourceValue;
    }
}

TEST(ParameterMapping, ModulationRemapsSkipTheMissingChoices) {
    // Sources chosen so that Q(x, 99.99) gives exactly n.
    auto choiceValue = [](int n) { return (static_cast<float>(n) + 0.5f) / 99.99f; };
    const std::pair<int, int> sources[] = {{3, 3}, {4, 4}, {5, 4}, {6, 5}, {99, 98}};
    for (const auto& [n, expected] : sources) {
        ProgramRecord program = currentProgram();
        program.params[62] = choiceValue(n);
        EXPECT_EQ(valueOf(mapped(program), "filter_lfo_src"), static_cast<float>(expected)) << n;
    }
    const std::pair<int, int> destinations[] = {{29, 29}, {30, 31}, {37, 38}, {38, 40}, {39, 41}, {40, 43}, {99, 102}};
    for (const auto& [n, expected] : destinations) {
        ProgramRecord program = currentProgram();
        program.params[120] = choiceValue(n);
        EXPECT_EQ(valueOf(mapped(program), "free_env_dest"), static_cast<float>(expected)) << n;
    }
}

TEST(ParameterMapping, BooleanTexts) {
    struct Case {
        std::size_t source;
        float value;
        const char* property;
        const char* text;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {15, 0.5f, "osc_on1", "true"},
        {15, 0.49999997f, "osc_on1", "false"},
        {15, nan, "osc_on1", "true"},
        {620, 0.5f, "fx1_on", "true"},
        {620, 0.51f, "fx1_on", "false"},
        {621, nan, "fx2_on", "true"},
        {621, 0.0f, "fx2_on", "true"},
        {236, 0.499f, "seq1_on_01", "true"},
        {236, 0.498f, "seq1_on_01", "false"},
        {220 + 15, 0.6f, "seq1_tied_16", "true"},
        {252 + 3, nan, "seq1_slide_04", "true"},
        {719, 1.0f, "seq_retrig", "true"},
        {218, 0.2f, "seq_sync", "false"},
    };
    for (const Case& c : cases) {
        ProgramRecord program = currentProgram();
        program.params[c.source] = c.value;
        EXPECT_EQ(textOf(mapped(program), c.property), c.text) << c.property << " from " << c.value;
    }
}

TEST(ParameterMapping, SequencerSteps) {
    ProgramRecord program = currentProgram();
    program.params[284] = 0.48f;  // n = 35
    program.params[285] = 0.5f;   // n = 36
    program.params[286] = 0.0f;
    program.params[287] = 1.0f;
    program.params[268 + 4] = 0.77f;
    program.params[300 + 5] = 0.66f;
    program.params[330 + 6] = 1.0f;
    program.params[346 + 7] = 0.5f;
    const PropertySet set = mapped(program);
    EXPECT_EQ(valueOf(set, "seq1_tune_01"), 36);
    EXPECT_EQ(valueOf(set, "seq1_tune_02"), 36);
    EXPECT_EQ(valueOf(set, "seq1_tune_03"), 1);
    EXPECT_EQ(valueOf(set, "seq1_tune_04"), 72);
    EXPECT_EQ(valueOf(set, "seq1_vel_05"), 0.77f);
    EXPECT_EQ(valueOf(set, "seq1_free_06"), 0.66f);
    EXPECT_EQ(valueOf(set, "seq1_osc1_07"), 66);
    EXPECT_EQ(valueOf(set, "seq1_osc2_08"), 33);
}

TEST(ParameterMapping, NanGivesTheInvalidChoiceInIntegerRules) {
    ProgramRecord program = currentProgram();
    for (std::size_t k = 0; k < 800; ++k) program.params[k] = std::numeric_limits<float>::quiet_NaN();
    const PropertySet set = mapped(program);
    for (const char* property : {"port_mode", "osc_semi1", "mod1_src", "mod1_dest", "seq1_osc1_01", "fx2_type"})
        EXPECT_EQ(valueOf(set, property), -2147483648.0f) << property;
}

TEST(ParameterMapping, UnwrittenPropertiesStayAtTheFreshState) {
    ProgramRecord program = currentProgram();
    program.params.fill(0.9f);
    PropertySet set;
    convertProgram(program, set);
    EXPECT_EQ(valueOf(set, "filter2_q"), 0.0f);
    EXPECT_EQ(textOf(set, "seq_latch"), "false");
}

}  // namespace
}  // namespace qvx

#include "conversion/parameter_mapping.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

#include "conversion/program_conversion.h"
#include "conversion/source_layout.h"
#include "tests/test_support.h"

namespace qvx {
namespace {

using test_support::currentProgram;
using test_support::textOf;
using test_support::valueOf;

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
        {"osc_semi1", source::oscSemi1, 1.0f, 96},
        {"osc_semi2", source::oscSemi2, 0.0f, 0},
        {"port_mode", 5, 1.2f, 5},
        {"osc_type1 ", source::oscType1, 1.0f, 64},
        {"osc_type2", source::oscType2, 0.5f, 32},
        {"filter_path", 775, 1.0f, 2},
        {"fx1_type", source::fx1Type, 1.0f, 24},
        {"seq1_steps", source::seqSteps, 1.0f, 15},
        {"seq_tied_mode", source::seqTiedMode, 1.0f, 3},
        {"seq1_speed", source::seqSpeed, 0.5f, 4},
        {"pitch_bend_up", 76, 1.0f, 15},
        {"unison_mode", 8, 1.0f, 19},
        {"free_lfo_dest", 128, 0.31f, 31},
        {"mod4_mod_src", 168, 0.06f, 5},
        {"fx1_type", source::fx1Type, 0.039976008f, 1},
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

// Every direct copy, as the device's property list pairs them with the
// synthesizer's parameters: runs of properties fed by consecutive sources.
TEST(ParameterMapping, EveryDirectCopyTakesItsOwnSource) {
    struct Run {
        std::vector<const char*> properties;
        std::size_t firstSource;
    };
    const Run runs[] = {
        {{"volume", "pan", "vel", "port"}, 1},
        {{"unison"}, 7},
        {{"analog"}, 9},
        {{"osc_on1", "osc_on2"}, 15},
        {{"osc_vol1"}, 18},
        {{"osc_fine1", "osc_sym1", "osc_sub1", "osc_pwm1", "osc_pwm_speed1", "osc_out1", "osc_track1"}, 20},
        {{"osc_vol2"}, 28},
        {{"osc_fine2", "osc_sym2", "osc_sub2", "osc_pwm2", "osc_pwm_speed2"}, 30},
        {{"osc_fm_amt2"}, 36},
        {{"osc_sync2", "osc_track2"}, 38},
        {{"filter_freq", "filter_q", "filter_distort", "filter_env", "filter_vel", "filter_track", "filter_mod",
          "filter_lfo", "filter_env_attack", "filter_env_decay", "filter_env_sustain", "filter_env_fade",
          "filter_env_release"},
         41},
        {{"filter2_freq"}, 55},
        {{"filter_lfo_sync", "filter_lfo_speed_ms", "filter_lfo_src_amt"}, 59},
        {{"attack", "decay", "sustain", "fade", "release"}, 63},
        {{"pitch_lfo_amount", "pitch_lfo_mod_amt"}, 69},
        {{"pitch_lfo_speed_ms", "pitch_lfo_sync"}, 72},
        {{"osc_free1", "osc_free2"}, 77},
        {{"free_env_attack", "free_env_decay", "free_env_sustain", "free_env_fade", "free_env_release",
          "free_env_key_track", "free_env_vel_track", "free_env_amt", "free_env_mod_amt"},
         111},
        {{"free_lfo_sync", "free_lfo_speed_ms", "free_lfo_amt", "free_lfo_mod_amt"}, 124},
        {{"mod1_mod_amt", "mod2_mod_amt", "mod3_mod_amt", "mod4_mod_amt"}, 153},
        {{"mod1_amt", "mod2_amt", "mod3_amt", "mod4_amt"}, 161},
        {{"fx_split"}, 169},
        {{"fx1_pan", "fx2_pan"}, 176},
        {{"seq_retrig"}, 719},
        {{"seq_step_len", "seq_swing", "seq_slide", "seq_velkey"}, 213},
        {{"seq_sync"}, 218},
        {{"release_shape"}, 789},
        {{"tuning"}, 786},
    };
    // Every source its own value, so that a copy from a neighbour shows.
    ProgramRecord program = currentProgram();
    for (std::size_t k = 0; k < kFileParamCount; ++k) program.params[k] = static_cast<float>(k + 1) / 1024.0f;
    const PropertySet set = mapped(program);
    std::size_t copies = 0;
    for (const Run& run : runs)
        for (std::size_t i = 0; i < run.properties.size(); ++i, ++copies)
            EXPECT_EQ(valueOf(set, run.properties[i]), program.params[run.firstSource + i])
                << run.properties[i] << " from source " << run.firstSource + i;
    EXPECT_EQ(copies + 1, 86u);  // and filter_path, whose copy its enumeration replaces
}

// Every enumerated property from its own source: a source of 1.0 gives the
// top choice, after the remap where there is one, and a source of 0.0 gives 0.
TEST(ParameterMapping, EveryEnumerationReachesItsTopChoiceFromItsOwnSource) {
    struct Rule {
        const char* property;
        std::size_t source;
        float top;
    };
    constexpr float kTopModSource = 98, kTopModDestination = 102;
    const Rule rules[] = {
        {"osc_semi1", 19, 96},
        {"osc_semi2", 29, 96},
        {"port_mode", 5, 4},
        {"mode", 6, 7},
        {"unison_mode", 8, 19},
        {"osc_type1 ", 17, 64},
        {"osc_type2", 27, 64},
        {"osc_fm_mode", 37, 2},
        {"filter_type1", 40, 14},
        {"filter_type2", 56, 6},
        {"filter_lfo_wave", 57, 5},
        {"filter_lfo_mode", 58, 2},
        {"filter_lfo_src", 62, kTopModSource},
        {"filter_lfo_speed_qb", 60, 30},
        {"filter_vowel", 43, 4},
        {"filter_path", 775, 2},
        {"pitch_lfo_wave", 74, 5},
        {"pitch_lfo_mod_src", 71, kTopModSource},
        {"pitch_lfo_speed_qb", 72, 30},
        {"pitch_bend_down", 75, 15},
        {"pitch_bend_up", 76, 15},
        {"free_env_src", 121, kTopModSource},
        {"free_env_dest", 120, kTopModDestination},
        {"free_lfo_mode", 123, 2},
        {"free_lfo_wave", 122, 5},
        {"free_lfo_src", 129, kTopModSource},
        {"free_lfo_speed_qb", 125, 30},
        {"free_lfo_dest", 128, kTopModDestination},
        {"mod1_src", 149, kTopModSource},
        {"mod2_src", 150, kTopModSource},
        {"mod3_src", 151, kTopModSource},
        {"mod4_src", 152, kTopModSource},
        {"mod1_mod_src", 165, kTopModSource},
        {"mod2_mod_src", 166, kTopModSource},
        {"mod3_mod_src", 167, kTopModSource},
        {"mod4_mod_src", 168, kTopModSource},
        {"mod1_dest", 157, kTopModDestination},
        {"mod2_dest", 158, kTopModDestination},
        {"mod3_dest", 159, kTopModDestination},
        {"mod4_dest", 160, kTopModDestination},
        {"fx1_type", source::fx1Type, 24},
        {"fx2_type", source::fx2Type, 24},
        {"seq1_speed", source::seqSpeed, 8},
        {"seq1_steps", source::seqSteps, 15},
        {"seq_tied_mode", source::seqTiedMode, 3},
    };
    const PropertySet none = mapped(currentProgram());
    for (const Rule& rule : rules) {
        ProgramRecord program = currentProgram();
        program.params[rule.source] = 1.0f;
        EXPECT_EQ(valueOf(mapped(program), rule.property), rule.top) << rule.property << " from source " << rule.source;
        EXPECT_EQ(valueOf(none, rule.property), 0.0f) << rule.property;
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
        {source::fx1Off, 0.5f, "fx1_on", "true"},
        {source::fx1Off, 0.51f, "fx1_on", "false"},
        {source::fx2Off, nan, "fx2_on", "true"},
        {source::fx2Off, 0.0f, "fx2_on", "true"},
        {source::seqOnFirst, 0.499f, "seq1_on_01", "true"},
        {source::seqOnFirst, 0.498f, "seq1_on_01", "false"},
        {source::seqTiedFirst + 15, 0.6f, "seq1_tied_16", "true"},
        {source::seqSlideFirst + 3, nan, "seq1_slide_04", "true"},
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
    program.params[source::seqTuneFirst] = 0.48f;     // n = 35
    program.params[source::seqTuneFirst + 1] = 0.5f;  // n = 36
    program.params[source::seqTuneFirst + 2] = 0.0f;
    program.params[source::seqTuneFirst + 3] = 1.0f;
    program.params[source::seqVelFirst + 4] = 0.77f;
    program.params[source::seqFreeFirst + 5] = 0.66f;
    program.params[source::seqOsc1First + 6] = 1.0f;
    program.params[source::seqOsc2First + 7] = 0.5f;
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

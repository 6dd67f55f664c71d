#include "conversion/parameter_mapping.h"

#include <cstdint>

#include "conversion/choice_math.h"
#include "conversion/source_layout.h"

namespace qvx {
namespace {

// Runs of direct copies: catalogue positions first..first+count-1 take source
// parameters source..source+count-1, bit for bit.
struct CopyRun {
    std::size_t first, count, source;
};
constexpr std::array<CopyRun, 29> kDirectCopies = {{
    {0, 4, 1},      // volume, pan, vel, port
    {6, 1, 7},      // unison
    {8, 1, 9},      // analog
    {9, 2, 15},     // osc_on1, osc_on2
    {12, 1, 18},    // osc_vol1
    {14, 7, 20},    // osc_fine1 .. osc_track1
    {22, 1, 28},    // osc_vol2
    {24, 5, 30},    // osc_fine2 .. osc_pwm_speed2
    {30, 1, 36},    // osc_fm_amt2
    {31, 2, 38},    // osc_sync2, osc_track2
    {34, 13, 41},   // filter_freq .. filter_env_release
    {47, 1, 55},    // filter2_freq
    {51, 3, 59},    // filter_lfo_sync, filter_lfo_speed_ms, filter_lfo_src_amt
    {55, 5, 63},    // attack .. release
    {60, 2, 69},    // pitch_lfo_amount, pitch_lfo_mod_amt
    {63, 2, 72},    // pitch_lfo_speed_ms, pitch_lfo_sync
    {68, 2, 77},    // osc_free1, osc_free2
    {76, 9, 111},   // free_env_attack .. free_env_mod_amt
    {89, 4, 124},   // free_lfo_sync .. free_lfo_mod_amt
    {100, 4, 153},  // mod1_mod_amt .. mod4_mod_amt
    {108, 4, 161},  // mod1_amt .. mod4_amt
    {116, 1, 169},  // fx_split
    {119, 2, 176},  // fx1_pan, fx2_pan
    {122, 1, 719},  // seq_retrig
    {123, 4, 213},  // seq_step_len, seq_swing, seq_slide, seq_velkey
    {128, 1, 218},  // seq_sync
    {639, 1, 789},  // release_shape
    {640, 1, 786},  // tuning
    {641, 1, 775},  // filter_path, replaced by its enumeration below
}};

constexpr std::size_t copiedPropertyCount() {
    std::size_t total = 0;
    for (const CopyRun& run : kDirectCopies) total += run.count;
    return total;
}
static_assert(copiedPropertyCount() == 86);

// In catalogue order without overlaps, and reading only what a file fills.
constexpr bool copiesAreOrdered() {
    std::size_t next = 0;
    for (const CopyRun& run : kDirectCopies) {
        if (run.count == 0 || run.first < next || run.source + run.count > kFileParamCount) return false;
        next = run.first + run.count;
    }
    return next <= kPropertyCount;
}
static_assert(copiesAreOrdered());

enum class Remap : std::uint8_t { None, ModSource, ModDestination };

// Enumerated properties: Q(source, steps), then the remap of the choice.
struct Enumeration {
    std::size_t position, source;
    float steps;
    Remap remap;
};
constexpr std::array<Enumeration, 38> kEnumerations = {{
    {4, 5, 4.99f, Remap::None},                   // port_mode
    {5, source::mode, 7.99f, Remap::None},        // mode
    {7, 8, 19.99f, Remap::None},                  // unison_mode
    {11, source::oscType1, 64.99f, Remap::None},  // "osc_type1 "
    {21, source::oscType2, 64.99f, Remap::None},  // osc_type2
    {29, 37, 2.99f, Remap::None},                 // osc_fm_mode
    {33, 40, 14.99f, Remap::None},                // filter_type1
    {48, 56, 6.99f, Remap::None},                 // filter_type2
    {49, 57, 5.99f, Remap::None},                 // filter_lfo_wave
    {50, 58, 2.99f, Remap::None},                 // filter_lfo_mode
    {54, 62, 99.99f, Remap::ModSource},           // filter_lfo_src
    {74, 60, 30.99f, Remap::None},                // filter_lfo_speed_qb
    {73, 43, 4.99f, Remap::None},                 // filter_vowel
    {641, 775, 2.99f, Remap::None},               // filter_path
    {65, 74, 5.99f, Remap::None},                 // pitch_lfo_wave
    {62, 71, 99.99f, Remap::ModSource},           // pitch_lfo_mod_src
    {70, 72, 30.99f, Remap::None},                // pitch_lfo_speed_qb
    {66, 75, 15.99f, Remap::None},                // pitch_bend_down
    {67, 76, 15.99f, Remap::None},                // pitch_bend_up
    {86, 121, 99.99f, Remap::ModSource},          // free_env_src
    {85, 120, 99.99f, Remap::ModDestination},     // free_env_dest
    {88, 123, 2.99f, Remap::None},                // free_lfo_mode
    {87, 122, 5.99f, Remap::None},                // free_lfo_wave
    {94, 129, 99.99f, Remap::ModSource},          // free_lfo_src
    {95, 125, 30.99f, Remap::None},               // free_lfo_speed_qb
    {93, 128, 99.99f, Remap::ModDestination},     // free_lfo_dest
    {96, 149, 99.99f, Remap::ModSource},          // mod1_src .. mod4_src
    {97, 150, 99.99f, Remap::ModSource},
    {98, 151, 99.99f, Remap::ModSource},
    {99, 152, 99.99f, Remap::ModSource},
    {112, 165, 99.99f, Remap::ModSource},  // mod1_mod_src .. mod4_mod_src
    {113, 166, 99.99f, Remap::ModSource},
    {114, 167, 99.99f, Remap::ModSource},
    {115, 168, 99.99f, Remap::ModSource},
    {104, 157, 99.99f, Remap::ModDestination},  // mod1_dest .. mod4_dest
    {105, 158, 99.99f, Remap::ModDestination},
    {106, 159, 99.99f, Remap::ModDestination},
    {107, 160, 99.99f, Remap::ModDestination},
}};

// Effect types and sequencer settings, also Q(source, steps).
constexpr std::array<Enumeration, 5> kSettings = {{
    {117, source::fx1Type, source::effectTypeSteps, Remap::None},  // fx1_type
    {118, source::fx2Type, source::effectTypeSteps, Remap::None},  // fx2_type
    {127, source::seqSpeed, 8.99f, Remap::None},                   // seq1_speed
    {121, source::seqSteps, 15.99f, Remap::None},                  // seq1_steps
    {129, source::seqTiedMode, 3.99f, Remap::None},                // seq_tied_mode
}};

// Every row reads a parameter that a file fills into a property of the
// catalogue, decodes N choices with N - 0.01 steps, and no two rows write
// the same property.
constexpr bool isWellFormed(const auto& table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Enumeration& e = table[i];
        if (e.position >= kPropertyCount || e.source >= kFileParamCount) return false;
        const double choices = static_cast<double>(e.steps) + 0.01;
        const double whole = static_cast<double>(static_cast<std::int64_t>(choices + 0.5));
        if (!(whole >= 2.0) || choices - whole > 1e-4 || whole - choices > 1e-4) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (table[j].position == e.position) return false;
    }
    return true;
}
static_assert(isWellFormed(kEnumerations));
static_assert(isWellFormed(kSettings));

constexpr bool writeDifferentProperties(const auto& first, const auto& second) {
    for (const Enumeration& a : first)
        for (const Enumeration& b : second)
            if (a.position == b.position) return false;
    return true;
}
static_assert(writeDifferentProperties(kEnumerations, kSettings));

constexpr std::size_t kSemi1 = 13, kSemi2 = 23;

// The target's modulation source list lacks the source's entry 4.
constexpr std::int64_t remapModSource(std::int64_t n) { return n <= 4 ? n : n - 1; }

// The target's destination list has extra entries at 30, 39 and 42.
constexpr std::int64_t remapModDestination(std::int64_t n) {
    if (n <= 29) return n;
    if (n <= 37) return n + 1;
    if (n <= 39) return n + 2;
    return n + 3;
}

float applyRemap(std::int32_t choice, Remap remap) {
    // 64-bit so that the shifts cannot overflow for a wild source value.
    const std::int64_t n = choice;
    switch (remap) {
    case Remap::ModSource: return static_cast<float>(remapModSource(n));
    case Remap::ModDestination: return static_cast<float>(remapModDestination(n));
    case Remap::None: break;
    }
    return static_cast<float>(n);
}

void applyEnumerations(const auto& table, const ProgramRecord& program, PropertySet& properties) {
    for (const Enumeration& e : table)
        properties.values[e.position] = applyRemap(quantise(program.params[e.source], e.steps), e.remap);
}

// Sequencer step booleans compare in double precision with 0.499.
const char* stepText(float value) { return static_cast<double>(value) < 0.499 ? "false" : "true"; }

void mapSequencerStep(const ProgramRecord& program, PropertySet& properties, std::size_t s) {
    const auto& src = program.params;
    properties.setText(position::seqTiedFirst + s, stepText(src[source::seqTiedFirst + s]));
    properties.setText(position::seqOnFirst + s, stepText(src[source::seqOnFirst + s]));
    properties.setText(position::seqSlideFirst + s, stepText(src[source::seqSlideFirst + s]));
    properties.values[position::seqVelFirst + s] = src[source::seqVelFirst + s];
    properties.values[position::seqFreeFirst + s] = src[source::seqFreeFirst + s];
    // Tune choices 0 to 35 move up by one: the target has no step below 1.
    const std::int64_t tune = quantiseWide(src[source::seqTuneFirst + s], 72.99);
    properties.values[position::seqTuneFirst + s] = static_cast<float>(tune < 36 ? tune + 1 : tune);
    properties.values[position::seqOsc1First + s] = static_cast<float>(quantise(src[source::seqOsc1First + s], 66.99f));
    properties.values[position::seqOsc2First + s] = static_cast<float>(quantise(src[source::seqOsc2First + s], 66.99f));
}

// "false" below 0.5, "true" otherwise (NaN included).
void writeBooleanText(PropertySet& properties, std::size_t position, float value) {
    properties.setText(position, value < 0.5f ? "false" : "true");
}

}  // namespace

void mapParameters(const ProgramRecord& program, PropertySet& properties) {
    const auto& src = program.params;
    for (const CopyRun& run : kDirectCopies)
        for (std::size_t i = 0; i < run.count; ++i) properties.values[run.first + i] = src[run.source + i];

    const auto& catalogue = propertyCatalogue();
    for (std::size_t p = 0; p < kPropertyCount; ++p)
        if (catalogue[p].kind == PropertyKind::Boolean) writeBooleanText(properties, p, properties.values[p]);

    properties.values[kSemi1] = static_cast<float>(quantiseWide(src[source::oscSemi1], 96.99));
    properties.values[kSemi2] = static_cast<float>(quantiseWide(src[source::oscSemi2], 96.99));
    applyEnumerations(kEnumerations, program, properties);

    // A high source value switches the effect off.
    properties.setText(position::fx1On, src[source::fx1Off] > 0.5f ? "false" : "true");
    properties.setText(position::fx2On, src[source::fx2Off] > 0.5f ? "false" : "true");

    applyEnumerations(kSettings, program, properties);

    for (std::size_t s = 0; s < source::sequencerSteps; ++s) mapSequencerStep(program, properties, s);
}

}  // namespace qvx

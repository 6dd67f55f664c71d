#include "conversion/property_catalogue.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "conversion/effect_types.h"

namespace qvx {
namespace {

constexpr PropertyKind N = PropertyKind::Number;
constexpr PropertyKind B = PropertyKind::Boolean;

struct NamedProperty {
    const char* name;
    PropertyKind kind;
};

// Positions 0 to 129, in order.
// clang-format off
constexpr std::array<NamedProperty, 130> kLeadingProperties = {{
    {"volume", N}, {"pan", N}, {"vel", N}, {"port", N}, {"port_mode", N},
    {"mode", N}, {"unison", N}, {"unison_mode", N}, {"analog", N},
    {"osc_on1", B}, {"osc_on2", B}, {"osc_type1 ", N}, {"osc_vol1", N},
    {"osc_semi1", N}, {"osc_fine1", N}, {"osc_sym1", N}, {"osc_sub1", N},
    {"osc_pwm1", N}, {"osc_pwm_speed1", N}, {"osc_out1", B}, {"osc_track1", B},
    {"osc_type2", N}, {"osc_vol2", N}, {"osc_semi2", N}, {"osc_fine2", N},
    {"osc_sym2", N}, {"osc_sub2", N}, {"osc_pwm2", N}, {"osc_pwm_speed2", N},
    {"osc_fm_mode", N}, {"osc_fm_amt2", N}, {"osc_sync2", B}, {"osc_track2", B},
    {"filter_type1", N}, {"filter_freq", N}, {"filter_q", N}, {"filter_distort", N},
    {"filter_env", N}, {"filter_vel", N}, {"filter_track", N}, {"filter_mod", N},
    {"filter_lfo", N}, {"filter_env_attack", N}, {"filter_env_decay", N},
    {"filter_env_sustain", N}, {"filter_env_fade", N}, {"filter_env_release", N},
    {"filter2_freq", N}, {"filter_type2", N}, {"filter_lfo_wave", N},
    {"filter_lfo_mode", N}, {"filter_lfo_sync", B}, {"filter_lfo_speed_ms", N},
    {"filter_lfo_src_amt", N}, {"filter_lfo_src", N},
    {"attack", N}, {"decay", N}, {"sustain", N}, {"fade", N}, {"release", N},
    {"pitch_lfo_amount", N}, {"pitch_lfo_mod_amt", N}, {"pitch_lfo_mod_src", N},
    {"pitch_lfo_speed_ms", N}, {"pitch_lfo_sync", B}, {"pitch_lfo_wave", N},
    {"pitch_bend_down", N}, {"pitch_bend_up", N},
    {"osc_free1", B}, {"osc_free2", B}, {"pitch_lfo_speed_qb", N}, {"fx1_on", B},
    {"fx2_on", B}, {"filter_vowel", N}, {"filter_lfo_speed_qb", N}, {"filter2_q", N},
    {"free_env_attack", N}, {"free_env_decay", N}, {"free_env_sustain", N},
    {"free_env_fade", N}, {"free_env_release", N}, {"free_env_key_track", N},
    {"free_env_vel_track", N}, {"free_env_amt", N}, {"free_env_mod_amt", N},
    {"free_env_dest", N}, {"free_env_src", N}, {"free_lfo_wave", N},
    {"free_lfo_mode", N}, {"free_lfo_sync", B}, {"free_lfo_speed_ms", N},
    {"free_lfo_amt", N}, {"free_lfo_mod_amt", N}, {"free_lfo_dest", N},
    {"free_lfo_src", N}, {"free_lfo_speed_qb", N},
    {"mod1_src", N}, {"mod2_src", N}, {"mod3_src", N}, {"mod4_src", N},
    {"mod1_mod_amt", N}, {"mod2_mod_amt", N}, {"mod3_mod_amt", N}, {"mod4_mod_amt", N},
    {"mod1_dest", N}, {"mod2_dest", N}, {"mod3_dest", N}, {"mod4_dest", N},
    {"mod1_amt", N}, {"mod2_amt", N}, {"mod3_amt", N}, {"mod4_amt", N},
    {"mod1_mod_src", N}, {"mod2_mod_src", N}, {"mod3_mod_src", N}, {"mod4_mod_src", N},
    {"fx_split", B}, {"fx1_type", N}, {"fx2_type", N}, {"fx1_pan", N}, {"fx2_pan", N},
    {"seq1_steps", N}, {"seq_retrig", B}, {"seq_step_len", N}, {"seq_swing", N},
    {"seq_slide", N}, {"seq_velkey", N}, {"seq1_speed", N}, {"seq_sync", B},
    {"seq_tied_mode", N},
}};
// clang-format on

// Positions 130 to 258: runs of sixteen steps, numbered 01 to 16, and seq_latch.
struct StepRun {
    const char* stem;
    PropertyKind kind;
};
constexpr std::array<StepRun, 6> kSequencerRuns = {{
    {"seq1_on_", B},
    {"seq1_tied_", B},
    {"seq1_slide_", B},
    {"seq1_vel_", N},
    {"seq1_tune_", N},
    {"seq1_free_", N},
}};
constexpr std::array<StepRun, 2> kStepOscRuns = {{{"seq1_osc1_", N}, {"seq1_osc2_", N}}};
constexpr std::array<StepRun, 2> kGateRuns = {{{"gate_l_", B}, {"gate_r_", B}}};

// Positions 639 to 641.
constexpr std::array<NamedProperty, 3> kTrailingProperties = {{
    {"release_shape", N},
    {"tuning", N},
    {"filter_path", N},
}};

constexpr std::size_t kStepsPerRun = 16;

constexpr std::size_t effectSlotSize() {
    std::size_t total = kEffectTypeCount;  // the mixes
    for (const EffectType& type : kEffectTypes) total += static_cast<std::size_t>(type.parameterCount);
    return total;
}

// The parts of the catalogue, in the order the constructor below adds them,
// with the positions that the conversion rules address where a part starts.
constexpr std::size_t kSequencerRunsStart = kLeadingProperties.size();
constexpr std::size_t kLatchPosition = kSequencerRunsStart + kSequencerRuns.size() * kStepsPerRun;
constexpr std::size_t kStepOscRunsStart = kLatchPosition + 1;
constexpr std::size_t kEffectSlotsStart = kStepOscRunsStart + kStepOscRuns.size() * kStepsPerRun;
constexpr std::size_t kGateRunsStart = kEffectSlotsStart + 2 * effectSlotSize();
constexpr std::size_t kTrailingStart = kGateRunsStart + kGateRuns.size() * kStepsPerRun;
static_assert(kTrailingStart + kTrailingProperties.size() == kPropertyCount);
static_assert(effectSlotSize() == static_cast<std::size_t>(kSlot2Offset));
static_assert(kEffectSlotsStart == static_cast<std::size_t>(kEffectTypes[0].firstPosition));
static_assert(position::seqOnFirst == kSequencerRunsStart && position::seqLatch == kLatchPosition);
static_assert(position::seqFreeFirst + kStepsPerRun == kLatchPosition);
static_assert(position::seqOsc1First == kStepOscRunsStart &&
              position::seqOsc2First + kStepsPerRun == kEffectSlotsStart);
static_assert(position::gateLeftFirst == kGateRunsStart && position::gateRightFirst + kStepsPerRun == kTrailingStart);
static_assert(position::gateSteps == kStepsPerRun);

struct Catalogue {
    std::array<std::string, kPropertyCount> names;
    std::array<PropertyInfo, kPropertyCount> entries;
    std::size_t next = 0;

    void add(std::string name, PropertyKind kind) {
        // The sizes above are checked when compiling; this keeps a table
        // changed without them from writing past the catalogue.
        if (next == kPropertyCount) std::abort();
        names[next] = std::move(name);
        entries[next] = {names[next], kind};
        ++next;
    }
    void addSteps(const StepRun& run) {
        for (int step = 1; step <= static_cast<int>(kStepsPerRun); ++step) {
            const char digits[] = {char('0' + step / 10), char('0' + step % 10), '\0'};
            add(std::string(run.stem) + digits, run.kind);
        }
    }
    void addEffectSlot(const std::string& prefix) {
        for (int k = 1; k <= kEffectTypes[0].parameterCount; ++k)
            add(prefix + kEffectTypes[0].family + "_" + std::to_string(k), N);
        for (const EffectType& type : kEffectTypes) add(prefix + type.family + "_mix", N);
        for (std::size_t t = 1; t < kEffectTypeCount; ++t)
            for (int k = 1; k <= kEffectTypes[t].parameterCount; ++k)
                add(prefix + kEffectTypes[t].family + "_" + std::to_string(k), N);
    }

    Catalogue() {
        for (const NamedProperty& p : kLeadingProperties) add(p.name, p.kind);
        for (const StepRun& run : kSequencerRuns) addSteps(run);
        add("seq_latch", B);
        for (const StepRun& run : kStepOscRuns) addSteps(run);
        addEffectSlot("fx1_");
        addEffectSlot("fx2_");
        for (const StepRun& run : kGateRuns) addSteps(run);
        for (const NamedProperty& p : kTrailingProperties) add(p.name, p.kind);
        if (next != kPropertyCount) std::abort();
    }
};

}  // namespace

const std::array<PropertyInfo, kPropertyCount>& propertyCatalogue() {
    static const Catalogue catalogue;
    return catalogue.entries;
}

PropertySet::PropertySet() {
    for (std::size_t p = 0; p < kPropertyCount; ++p) storeText(p, "0");
}

void PropertySet::reset() {
    values.fill(0.0f);
    // Only the texts written since the last reset differ from "0": a set is
    // reset for every program, and touching all 160 KB of texts each time
    // would cost more than the rest of the reset.
    for (std::size_t p = 0; p < kPropertyCount; ++p)
        if (textChanged_[p]) storeText(p, "0");
    textChanged_.fill(false);
}

void PropertySet::setText(std::size_t position, std::string_view text) {
    storeText(position, text);
    textChanged_[position] = true;
}

void PropertySet::storeText(std::size_t position, std::string_view text) {
    const std::size_t length = std::min(text.size(), kTextSize - 1);
    std::copy_n(text.data(), length, texts_[position].data());
    texts_[position][length] = '\0';
    textLengths_[position] = static_cast<std::uint8_t>(length);
}

}  // namespace qvx

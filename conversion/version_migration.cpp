#include "conversion/version_migration.h"

#include <cstdint>

#include "conversion/choice_math.h"
#include "conversion/source_layout.h"

namespace qvx {
namespace {

// Oscillator type renumbering of step 1: gaps at 25 and 28 to 31.
constexpr std::array<std::int32_t, 46> oscTypeRemap1 = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                                        16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 27, 32, 33, 34, 35, 36,
                                                        37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50};

// Oscillator type renumbering of step 3: gaps at 27 and 28.
constexpr std::array<std::int32_t, 49> oscTypeRemap3 = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
    25, 26, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50};

// The per-step oscillator choices of both rows, one after the other.
constexpr std::size_t kStepOscFirst = source::seqOsc1First;
constexpr std::size_t kStepOscCount = 2 * source::sequencerSteps;
static_assert(source::seqOsc2First == kStepOscFirst + source::sequencerSteps);

// A list of choices that grew: read with the old count's factor, stored
// with the new one's (the synthesizer's own constants, not 1 / (N - 0.01)).
struct ChoiceGrowth {
    float decodeOld, encodeNew;
};

// The oscillator type list and the per-step oscillator choice list as they
// grew from version to version.
constexpr ChoiceGrowth kOscTypes33To50 = {32.99f, 0.020004f};
constexpr float kOscTypes50Decode = 49.99f;  // the renumbering steps read and store 50 types
constexpr float kOscTypes50Encode = 0.020004f;
constexpr ChoiceGrowth kOscTypes50To52 = {49.99f, 0.019234467f};
constexpr ChoiceGrowth kStepChoices52To54 = {51.99f, 0.018521948f};
constexpr ChoiceGrowth kOscTypes52To55 = {51.99f, 0.018185124f};
constexpr ChoiceGrowth kStepChoices54To57 = {53.99f, 0.017546937f};
constexpr ChoiceGrowth kOscTypes55To58 = {54.99f, 0.017244352f};
constexpr ChoiceGrowth kStepChoices57To60 = {56.99f, 0.016669445f};
constexpr ChoiceGrowth kOscTypes58To65 = {57.99f, 0.015386981f};
constexpr ChoiceGrowth kStepChoices60To67 = {59.99f, 0.014927601f};

// Sub levels below 0.01 (compared in double precision) are raised to half level.
constexpr double kLowSubLevel = 0.01;
constexpr float kRaisedSubLevel = 0.5f;

// The reverb (effect type 4) gained a seventh parameter; older programs get its default.
constexpr std::int32_t kReverbType = 4;
constexpr float kReverbParameter7Default = 0.75f;

void recode(float& value, const ChoiceGrowth& growth) {
    value = encodeChoice(decodeChoice(value, growth.decodeOld), growth.encodeNew);
}

void growOscTypes(ProgramRecord& p, const ChoiceGrowth& growth) {
    recode(p.params[source::oscType1], growth);
    recode(p.params[source::oscType2], growth);
}

void growStepChoices(ProgramRecord& p, const ChoiceGrowth& growth) {
    for (std::size_t k = 0; k < kStepOscCount; ++k) recode(p.params[kStepOscFirst + k], growth);
}

template <std::size_t N>
void renumberOscTypes(ProgramRecord& p, const std::array<std::int32_t, N>& table) {
    for (const std::size_t index : {source::oscType1, source::oscType2}) {
        const float old = p.params[index] * kOscTypes50Decode;
        p.params[index] = encodeChoice(table[clampedIndex(old, N)], kOscTypes50Encode);
    }
}

void raiseLowSubLevel(float& level) {
    if (static_cast<double>(level) < kLowSubLevel) level = kRaisedSubLevel;
}

void presetReverbParameter7(float type, float& parameter7) {
    if (decodeChoice(type, source::effectTypeSteps) == kReverbType) parameter7 = kReverbParameter7Default;
}

// What each version of the synthesizer changed, as a program saved by the
// version before it needs it. Steps 2 and 6 changed nothing stored.
void applyVersionStep(ProgramRecord& p, int step) {
    switch (step) {
    // 33 oscillator types became 50.
    case 0: growOscTypes(p, kOscTypes33To50); break;
    // New oscillator types at 25 and 28 to 31.
    case 1: renumberOscTypes(p, oscTypeRemap1); break;
    // New oscillator types at 27 and 28.
    case 3: renumberOscTypes(p, oscTypeRemap3); break;
    // Sub levels below 0.01 raised to half.
    case 4:
        raiseLowSubLevel(p.params[source::oscSub1]);
        raiseLowSubLevel(p.params[source::oscSub2]);
        break;
    // 52 oscillator types, 54 step choices.
    case 5:
        growOscTypes(p, kOscTypes50To52);
        growStepChoices(p, kStepChoices52To54);
        break;
    // 55 oscillator types, 57 step choices.
    case 7:
        growOscTypes(p, kOscTypes52To55);
        growStepChoices(p, kStepChoices54To57);
        break;
    // The reverb's seventh parameter, at its default.
    case 8:
        presetReverbParameter7(p.params[source::fx1Type], p.params[source::fx1Parameter7]);
        presetReverbParameter7(p.params[source::fx2Type], p.params[source::fx2Parameter7]);
        break;
    // 58 oscillator types, 60 step choices.
    case 9:
        growOscTypes(p, kOscTypes55To58);
        growStepChoices(p, kStepChoices57To60);
        break;
    // 65 oscillator types, 67 step choices.
    case 10:
        growOscTypes(p, kOscTypes58To65);
        growStepChoices(p, kStepChoices60To67);
        break;
    default: break;
    }
}

// The version value each step stores when it has run.
constexpr std::array<float, 11> kVersionAfterStep = {0.015f, 0.025f, 0.035f, 0.045f, 0.055f, 0.065f,
                                                     0.075f, 0.085f, 0.095f, 0.105f, 0.115f};

// The layout that added the second sequencer block also made one sequencer
// setting three-choice, and placed new synthesizer modes at 1 and 3.
constexpr float kSeqSettingOldSteps = 1.99f;
constexpr float kSeqSettingChoice1Of3 = 0.50167227f;
constexpr float kLayoutFlagSteps = 1.99f;  // 1.0 once converted
constexpr float kModeSteps = 7.99f;
constexpr float kModeEncode = 0.12515645f;
constexpr std::array<std::int32_t, 4> kModeAfterLayout = {0, 2, 4, 5};  // older modes 0 to 3

// Fills the second sequencer block from the first, once per program.
void convertLayout(ProgramRecord& p) {
    using namespace source;
    auto& v = p.params;
    v[layoutFlag] = 1.0f;
    for (std::size_t k = 0; k < sequencerSteps; ++k) {
        for (std::size_t row = 0; row < sequencerRows; ++row)
            v[seq2RowsFirst + sequencerSteps * row + k] = v[seqTiedFirst + sequencerSteps * row + k];
        v[seq2Osc1First + k] = v[seqOsc1First + k];
        v[seq2Osc2First + k] = v[seqOsc2First + k];
    }
    v[seq2Steps] = v[seqSteps];
    v[seq2Speed] = v[seqSpeed];
    if (decodeChoice(v[seqSetting], kSeqSettingOldSteps) == 1) v[seqSetting] = kSeqSettingChoice1Of3;
    const std::int32_t mode = decodeChoice(v[source::mode], kModeSteps);
    const bool moved = mode >= 0 && mode < static_cast<std::int32_t>(kModeAfterLayout.size());
    v[source::mode] = encodeChoice(moved ? kModeAfterLayout[static_cast<std::size_t>(mode)] : mode, kModeEncode);
}

}  // namespace

void migrateProgram(ProgramRecord& program) {
    float& version = program.params[source::version];
    for (int step = 0; step < static_cast<int>(kVersionAfterStep.size()); ++step) {
        const float scaled = version * 100.0f;
        if (truncateTowardZero(scaled) != step) continue;
        applyVersionStep(program, step);
        version = kVersionAfterStep[static_cast<std::size_t>(step)];
    }
    const float flag = program.params[source::layoutFlag] * kLayoutFlagSteps;
    if (truncateTowardZero(flag) == 0) convertLayout(program);
}

void migrateSourceFile(SourceFile& file) {
    for (SourceProgram& program : file.programs) migrateProgram(program.record);
}

}  // namespace qvx

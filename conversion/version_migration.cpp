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

// A growth step re-encodes the two oscillator types and the per-step choices.
struct GrowthStep {
    float typeDecode, typeEncode, stepDecode, stepEncode;
};

void recode(float& value, float decode, float encode) { value = encodeChoice(decodeChoice(value, decode), encode); }

void applyGrowth(ProgramRecord& p, const GrowthStep& step) {
    recode(p.params[source::oscType1], step.typeDecode, step.typeEncode);
    recode(p.params[source::oscType2], step.typeDecode, step.typeEncode);
    for (std::size_t k = 0; k < kStepOscCount; ++k)
        recode(p.params[kStepOscFirst + k], step.stepDecode, step.stepEncode);
}

template <std::size_t N>
void renumberOscTypes(ProgramRecord& p, const std::array<std::int32_t, N>& table) {
    for (const std::size_t index : {source::oscType1, source::oscType2}) {
        const float old = p.params[index] * 49.99f;
        p.params[index] = encodeChoice(table[clampedIndex(old, N)], 0.020004f);
    }
}

void raiseLowSubLevel(float& level) {
    if (static_cast<double>(level) < 0.01) level = 0.5f;
}

void applyVersionStep(ProgramRecord& p, int step) {
    switch (step) {
    case 0:
        recode(p.params[source::oscType1], 32.99f, 0.020004f);
        recode(p.params[source::oscType2], 32.99f, 0.020004f);
        break;
    case 1: renumberOscTypes(p, oscTypeRemap1); break;
    case 3: renumberOscTypes(p, oscTypeRemap3); break;
    case 4:
        raiseLowSubLevel(p.params[source::oscSub1]);
        raiseLowSubLevel(p.params[source::oscSub2]);
        break;
    case 5: applyGrowth(p, {49.99f, 0.019234467f, 51.99f, 0.018521948f}); break;
    case 7: applyGrowth(p, {51.99f, 0.018185124f, 53.99f, 0.017546937f}); break;
    case 8:
        if (decodeChoice(p.params[source::fx1Type], source::effectTypeSteps) == 4)
            p.params[source::fx1Parameter7] = 0.75f;
        if (decodeChoice(p.params[source::fx2Type], source::effectTypeSteps) == 4)
            p.params[source::fx2Parameter7] = 0.75f;
        break;
    case 9: applyGrowth(p, {54.99f, 0.017244352f, 56.99f, 0.016669445f}); break;
    case 10: applyGrowth(p, {57.99f, 0.015386981f, 59.99f, 0.014927601f}); break;
    default: break;  // steps 2 and 6 only store the next version
    }
}

// The version value each step stores when it has run.
constexpr std::array<float, 11> kVersionAfterStep = {0.015f, 0.025f, 0.035f, 0.045f, 0.055f, 0.065f,
                                                     0.075f, 0.085f, 0.095f, 0.105f, 0.115f};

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
    if (decodeChoice(v[seqSetting], 1.99f) == 1) v[seqSetting] = 0.50167227f;
    std::int32_t mode = decodeChoice(v[source::mode], 7.99f);
    if (mode == 1)
        mode = 2;
    else if (mode == 2)
        mode = 4;
    else if (mode == 3)
        mode = 5;
    v[source::mode] = encodeChoice(mode, 0.12515645f);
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
    const float flag = program.params[source::layoutFlag] * 1.99f;
    if (truncateTowardZero(flag) == 0) convertLayout(program);
}

void migrateSourceFile(SourceFile& file) {
    for (SourceProgram& program : file.programs) migrateProgram(program.record);
}

}  // namespace qvx

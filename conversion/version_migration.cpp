#include "conversion/version_migration.h"

#include <cstdint>

#include "conversion/choice_math.h"
#include "conversion/source_layout.h"

namespace qvx {
namespace {

// Oscillator type renumbering of version 2: gaps at 25 and 28 to 31.
constexpr std::array<std::int32_t, 46> kOscTypeRenumberingOfVersion2 = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
    23, 24, 26, 27, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50};

// Oscillator type renumbering of version 4: gaps at 27 and 28.
constexpr std::array<std::int32_t, 49> kOscTypeRenumberingOfVersion4 = {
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
constexpr float kOscTypes50Decode = 49.99f;  // the renumbering revisions read and store 50 types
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

void growBoth(ProgramRecord& p, const ChoiceGrowth& oscTypes, const ChoiceGrowth& stepChoices) {
    growOscTypes(p, oscTypes);
    growStepChoices(p, stepChoices);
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

// The program layout's history: what each version of the synthesizer
// changed, as a program saved by the version before it needs it.
void addOscTypesTo50(ProgramRecord& p) { growOscTypes(p, kOscTypes33To50); }
void renumberOscTypesAt25And28To31(ProgramRecord& p) { renumberOscTypes(p, kOscTypeRenumberingOfVersion2); }
void nothingStored(ProgramRecord&) {}
void renumberOscTypesAt27And28(ProgramRecord& p) { renumberOscTypes(p, kOscTypeRenumberingOfVersion4); }
void raiseLowSubLevels(ProgramRecord& p) {
    raiseLowSubLevel(p.params[source::oscSub1]);
    raiseLowSubLevel(p.params[source::oscSub2]);
}
void addOscTypesTo52StepChoicesTo54(ProgramRecord& p) { growBoth(p, kOscTypes50To52, kStepChoices52To54); }
void addOscTypesTo55StepChoicesTo57(ProgramRecord& p) { growBoth(p, kOscTypes52To55, kStepChoices54To57); }
void addReverbParameter7(ProgramRecord& p) {
    presetReverbParameter7(p.params[source::fx1Type], p.params[source::fx1Parameter7]);
    presetReverbParameter7(p.params[source::fx2Type], p.params[source::fx2Parameter7]);
}
void addOscTypesTo58StepChoicesTo60(ProgramRecord& p) { growBoth(p, kOscTypes55To58, kStepChoices57To60); }
void addOscTypesTo65StepChoicesTo67(ProgramRecord& p) { growBoth(p, kOscTypes58To65, kStepChoices60To67); }

struct Revision {
    int version;  // the synthesizer version that made the change
    void (*apply)(ProgramRecord&);
};

constexpr std::array<Revision, 11> kRevisions = {{
    {1, addOscTypesTo50},                  // 33 oscillator types became 50
    {2, renumberOscTypesAt25And28To31},    // new oscillator types at 25 and 28 to 31
    {3, nothingStored},                    // nothing that a program stores
    {4, renumberOscTypesAt27And28},        // new oscillator types at 27 and 28
    {5, raiseLowSubLevels},                // sub levels below 0.01 raised to half
    {6, addOscTypesTo52StepChoicesTo54},   // 52 oscillator types, 54 step choices
    {7, nothingStored},                    // nothing that a program stores
    {8, addOscTypesTo55StepChoicesTo57},   // 55 oscillator types, 57 step choices
    {9, addReverbParameter7},              // the reverb's seventh parameter, at its default
    {10, addOscTypesTo58StepChoicesTo60},  // 58 oscillator types, 60 step choices
    {11, addOscTypesTo65StepChoicesTo67},  // 65 oscillator types, 67 step choices
}};
static_assert(kRevisions.back().version == kCurrentProgramVersion);

constexpr bool revisionsFollowEachOther() {
    for (std::size_t k = 0; k < kRevisions.size(); ++k)
        if (kRevisions[k].version != static_cast<int>(k) + 1) return false;
    return true;
}
static_assert(revisionsFollowEachOther(), "a program saved by version N runs every revision from N + 1 on");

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
    for (const Revision& revision : kRevisions) {
        const float scaled = version * 100.0f;
        if (truncateTowardZero(scaled) != revision.version - 1) continue;
        revision.apply(program);
        version = storedVersion(revision.version);
    }
    const float flag = program.params[source::layoutFlag] * kLayoutFlagSteps;
    if (truncateTowardZero(flag) == 0) convertLayout(program);
}

void migrateSourceFile(SourceFile& file) {
    for (SourceProgram& program : file.programs) migrateProgram(program.record);
}

}  // namespace qvx

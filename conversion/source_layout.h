#pragma once

// Where a source program keeps what the reader, the migration and the
// conversion address by its role: one index per parameter, the starts of the
// sequencer's blocks, and the factors that read back the choices read in more
// than one place. The copy and enumeration tables of the mapping list their
// other source indices by number, beside the property each one feeds.

#include <cstddef>

namespace qvx {

inline constexpr std::size_t kParamCount = 1024;     // slots in a record
inline constexpr std::size_t kFileParamCount = 800;  // slots a bank file fills

namespace source {

inline constexpr std::size_t sequencerSteps = 16;
inline constexpr std::size_t sequencerRows = 6;  // tied, on, slide, velocity, tune, free
inline constexpr std::size_t effectParameters = 8;

enum Parameter : std::size_t {
    mode = 6,
    oscType1 = 17,
    oscSemi1 = 19,
    oscSub1 = 22,
    oscType2 = 27,
    oscSemi2 = 29,
    oscSub2 = 32,

    // Effect slot 1 and slot 2 side by side: slot 2's parameter is always
    // the index after slot 1's.
    fx1Type = 170,
    fx2Type = 171,
    fx1Mix = 173,
    fx2Mix = 174,
    fx1ParameterBase = 176,  // parameter j (1 to 8) of slot 1 is base + 3j
    fx2ParameterBase = 177,
    fx1Parameter6 = fx1ParameterBase + 3 * 6,  // the gater's left pattern
    fx2Parameter6 = fx2ParameterBase + 3 * 6,
    fx1Parameter7 = fx1ParameterBase + 3 * 7,  // the gater's right pattern
    fx2Parameter7 = fx2ParameterBase + 3 * 7,

    seqSteps = 210,
    seqSetting = 212,  // two choices before the layout conversion, three after
    seqSpeed = 217,
    seqTiedMode = 219,
    // Rows of sixteen steps, one after another.
    seqTiedFirst = 220,
    seqOnFirst = seqTiedFirst + sequencerSteps,
    seqSlideFirst = seqOnFirst + sequencerSteps,
    seqVelFirst = seqSlideFirst + sequencerSteps,
    seqTuneFirst = seqVelFirst + sequencerSteps,
    seqFreeFirst = seqTuneFirst + sequencerSteps,
    seqOsc1First = 330,  // per-step oscillator choices
    seqOsc2First = seqOsc1First + sequencerSteps,

    // The second sequencer block, which the layout conversion fills from the first.
    seq2Steps = 362,
    seq2Speed = 367,
    seq2RowsFirst = 370,  // the six rows, as in the first block
    seq2Osc1First = 482,
    seq2Osc2First = seq2Osc1First + sequencerSteps,

    fx1Off = 620,
    fx2Off = 621,
    layoutFlag = 720,  // 1.0 once the layout conversion has run
    version = 776,     // the version that saved it: step n is stored as 0.015 + n / 100
};

// Parameter j (1 to 8) of effect slot 1 or 2.
constexpr std::size_t effectParameter(int slot, int j) {
    return (slot == 2 ? fx2ParameterBase : fx1ParameterBase) + 3 * static_cast<std::size_t>(j);
}

// Decoding factors: the number of choices less 0.01.
inline constexpr float effectTypeSteps = 24.99f;  // 25 effect types

static_assert(fx2Type == fx1Type + 1 && fx2Mix == fx1Mix + 1 && fx2ParameterBase == fx1ParameterBase + 1);
static_assert(effectParameter(2, effectParameters) < seqSteps);
static_assert(seqFreeFirst + sequencerSteps <= seqOsc1First);
static_assert(seq2RowsFirst + sequencerRows * sequencerSteps <= seq2Osc1First);
static_assert(version < kFileParamCount && layoutFlag < kFileParamCount && fx2Off < kFileParamCount);

}  // namespace source
}  // namespace qvx

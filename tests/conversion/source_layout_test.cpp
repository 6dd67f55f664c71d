#include "conversion/source_layout.h"

#include <gtest/gtest.h>

namespace qvx {
namespace {

// The indices the synthesizer stores its parameters at. The conversion and
// the other tests address them by name, so a name moved here by mistake
// would move with them unseen; this table holds each to its number.
TEST(SourceLayout, NamedParametersSitWhereTheSynthesizerStoresThem) {
    struct Case {
        const char* name;
        std::size_t index;
        std::size_t stored;
    };
    using namespace source;
    const Case cases[] = {
        {"mode", mode, 6},
        {"oscType1", oscType1, 17},
        {"oscSemi1", oscSemi1, 19},
        {"oscSub1", oscSub1, 22},
        {"oscType2", oscType2, 27},
        {"oscSemi2", oscSemi2, 29},
        {"oscSub2", oscSub2, 32},
        {"fx1Type", fx1Type, 170},
        {"fx2Type", fx2Type, 171},
        {"fx1Mix", fx1Mix, 173},
        {"fx2Mix", fx2Mix, 174},
        {"effect 1 parameter 1", effectParameter(1, 1), 179},
        {"effect 2 parameter 8", effectParameter(2, 8), 201},
        {"fx1Parameter6", fx1Parameter6, 194},
        {"fx2Parameter6", fx2Parameter6, 195},
        {"fx1Parameter7", fx1Parameter7, 197},
        {"fx2Parameter7", fx2Parameter7, 198},
        {"seqSteps", seqSteps, 210},
        {"seqSetting", seqSetting, 212},
        {"seqSpeed", seqSpeed, 217},
        {"seqTiedMode", seqTiedMode, 219},
        {"seqTiedFirst", seqTiedFirst, 220},
        {"seqOnFirst", seqOnFirst, 236},
        {"seqSlideFirst", seqSlideFirst, 252},
        {"seqVelFirst", seqVelFirst, 268},
        {"seqTuneFirst", seqTuneFirst, 284},
        {"seqFreeFirst", seqFreeFirst, 300},
        {"seqOsc1First", seqOsc1First, 330},
        {"seqOsc2First", seqOsc2First, 346},
        {"seq2Steps", seq2Steps, 362},
        {"seq2Speed", seq2Speed, 367},
        {"seq2RowsFirst", seq2RowsFirst, 370},
        {"seq2Osc1First", seq2Osc1First, 482},
        {"seq2Osc2First", seq2Osc2First, 498},
        {"fx1Off", fx1Off, 620},
        {"fx2Off", fx2Off, 621},
        {"layoutFlag", layoutFlag, 720},
        {"version", version, 776},
    };
    for (const Case& c : cases) EXPECT_EQ(c.index, c.stored) << c.name;
    // Every effect parameter of both slots, as the synthesizer lists them.
    const std::size_t slot1[] = {179, 182, 185, 188, 191, 194, 197, 200};
    const std::size_t slot2[] = {180, 183, 186, 189, 192, 195, 198, 201};
    for (int j = 1; j <= 8; ++j) {
        EXPECT_EQ(effectParameter(1, j), slot1[j - 1]) << "effect 1 parameter " << j;
        EXPECT_EQ(effectParameter(2, j), slot2[j - 1]) << "effect 2 parameter " << j;
    }
    EXPECT_EQ(effectTypeSteps, 24.99f);
}

}  // namespace
}  // namespace qvx

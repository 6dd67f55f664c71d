#pragma once

// What a program's outcome says before anything is written, decided in one
// place for the run over files (ProgramOutcome) and the in-memory conversion
// (ConvertedProgram), so that the two cannot tell a program differently.

#include <cstddef>

#include "conversion/bank_reader.h"
#include "conversion/identical_patches.h"

namespace qvx {

// The program's number (1-based, within its input), its stored name as
// cleaned when read, and its version before migration.
template <typename Outcome>
void describeProgram(Outcome& outcome, const SourceProgram& program, std::size_t index) {
    outcome.number = static_cast<int>(index + 1);
    outcome.storedName = program.record.name.data();
    outcome.savedVersion = program.savedVersion;
}

// For a run that skips identical patches: whether an earlier program of the
// run has this text; if so its place goes into sameAs, and this program is
// not given again. The first program of each text keeps its place for the
// ones after it.
template <typename Outcome, typename Place>
bool takenByEarlierText(FirstPlaceOfEachText<Place>& firstOfText, const PatchFingerprint& text, const Place& place,
                        Outcome& outcome) {
    const Place* first = firstOfText.earlier(text, place);
    if (first == nullptr) return false;
    outcome.sameAs = *first;
    return true;
}

}  // namespace qvx

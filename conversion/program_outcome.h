#pragma once

// The steps of one input that the run over files (InputOutcome,
// ProgramOutcome) and the in-memory conversion (ConvertedInput,
// ConvertedProgram) both take, in this order, so that the two cannot tell an
// input differently: read or refused, migrated, named, and each program
// described under its file. The two differ only in where the bytes come
// from, where a file is, and when the texts are made.

#include <cstddef>
#include <string>
#include <utility>

#include "conversion/bank_reader.h"
#include "conversion/identical_patches.h"
#include "conversion/patch_naming.h"
#include "conversion/version_migration.h"
#include "support/step_result.h"

namespace qvx {

// The program's number (1-based, within its input), its stored name as
// cleaned when read, and its version before migration.
template <typename Outcome>
void describeProgram(Outcome& outcome, const SourceProgram& program, std::size_t index) {
    outcome.number = static_cast<int>(index + 1);
    outcome.storedName = program.record.name.data();
    outcome.savedVersion = program.savedVersion;
}

// An input just read into source: its refusal, or what it is and what its
// headers say that is not followed, with every program migrated. Whether
// it was read.
template <typename Input>
bool takeReadInput(Input& input, const StepResult& read, SourceFile& source) {
    input.reason = read.reason();
    if (!read.ok()) return false;
    input.kind = source.kind;
    input.warnings = std::move(source.warnings);
    migrateSourceFile(source);
    return true;
}

// Each program of a named input, described under its file: fileOf turns a
// patch file's name (names.patchFiles) into where the run puts it.
template <typename Input, typename FileOf>
void describePrograms(Input& input, const SourceFile& source, const InputNames& names, FileOf fileOf) {
    input.programs.resize(source.programs.size());
    for (std::size_t g = 0; g < source.programs.size(); ++g) {
        describeProgram(input.programs[g], source.programs[g], g);
        input.programs[g].file = fileOf(names.patchFiles[g]);
    }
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

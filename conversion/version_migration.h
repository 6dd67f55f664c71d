#pragma once

#include "conversion/bank_reader.h"
#include "conversion/program_record.h"

namespace qvx {

// A program stores the version of the synthesizer that saved it in
// hundredths, with a half, so that truncating finds the number: version 11 is
// 0.115. The version numbers and what each one changed are listed in
// version_migration.cpp.
constexpr float storedVersion(int version) { return (static_cast<float>(version) + 0.5f) / 100.0f; }

// The version the current synthesizer saves: a program saved by it needs no
// migration.
inline constexpr int kCurrentProgramVersion = 11;

// Brings a program saved by an older synthesizer version up to the current
// parameter layout, in place. Only the record changes.
void migrateProgram(ProgramRecord& program);

// Migrates every program of a file that was just read; the saved versions
// stay as read.
void migrateSourceFile(SourceFile& file);

}  // namespace qvx

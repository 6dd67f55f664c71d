#pragma once

#include "conversion/bank_reader.h"
#include "conversion/program_record.h"

namespace qvx {

// Brings a program saved by an older synthesizer version up to the current
// parameter layout, in place. Only the record changes.
void migrateProgram(ProgramRecord& program);

// Migrates every program of a file that was just read; the saved versions
// stay as read.
void migrateSourceFile(SourceFile& file);

}  // namespace qvx

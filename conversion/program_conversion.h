#pragma once

#include "conversion/program_record.h"
#include "conversion/property_catalogue.h"

namespace qvx {

// Fills a fresh property set from one migrated program: the mapped
// parameters, then both effect slots.
void convertProgram(const ProgramRecord& program, PropertySet& properties);

}  // namespace qvx

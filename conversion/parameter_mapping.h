#pragma once

#include "conversion/program_record.h"
#include "conversion/property_catalogue.h"

namespace qvx {

// Fills every property except the effect slot parameters and the gate steps
// from one migrated program.
void mapParameters(const ProgramRecord& program, PropertySet& properties);

}  // namespace qvx

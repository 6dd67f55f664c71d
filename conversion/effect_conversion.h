#pragma once

#include "conversion/effect_types.h"
#include "conversion/program_record.h"
#include "conversion/property_catalogue.h"

namespace qvx {

using EffectDefaultTable = std::array<std::array<float, kEffectColumns>, kEffectTypeCount>;

// Defaults of every effect type's parameters 1..8 and mix; cells the device
// never sets hold 0.
extern const EffectDefaultTable kEffectDefaults;

// Fills both effect slots (defaults, the selected types, the gate steps of a
// selected gater, the quantised stepped parameters).
void convertEffects(const ProgramRecord& program, PropertySet& properties);

// Row of the slot table that a type parameter selects, held to 0..24.
std::size_t selectedEffectRow(float typeParameter);

}  // namespace qvx

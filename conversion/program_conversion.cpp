#include "conversion/program_conversion.h"

#include "conversion/effect_conversion.h"
#include "conversion/parameter_mapping.h"

namespace qvx {

void convertProgram(const ProgramRecord& program, PropertySet& properties) {
    properties.reset();
    mapParameters(program, properties);
    convertEffects(program, properties);
}

}  // namespace qvx

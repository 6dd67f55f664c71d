#include "conversion/program_record.h"

#include "support/name_helpers.h"

namespace qvx {

void cleanProgramName(char* text) { text[storedNameLength(text)] = '\0'; }

}  // namespace qvx

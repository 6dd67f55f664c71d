#include "conversion/program_bank.h"

#include "support/name_helpers.h"

namespace qvx {

void cleanProgramName(char* text) { text[storedNameLength(text)] = '\0'; }

}  // namespace qvx

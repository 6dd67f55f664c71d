#include "conversion/program_record.h"

#include "support/file_name_cleaning.h"

namespace qvx {

void cleanProgramName(char* text) { text[storedNameLength(text)] = '\0'; }

}  // namespace qvx

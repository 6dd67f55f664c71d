#include "conversion/program_bank.h"

namespace qvx {

void cleanProgramName(char* text) {
    std::size_t kept = 0;
    while (kept < kStoredNameLength) {
        const auto byte = static_cast<unsigned char>(text[kept]);
        if (byte < 0x20 || byte > 0x7F) break;
        ++kept;
    }
    text[kept] = '\0';
}

}  // namespace qvx

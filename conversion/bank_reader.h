#pragma once

// Reading bytes: a bank or a program file into the records of its programs,
// as they were stored.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion/program_record.h"

namespace qvx {

inline constexpr std::size_t kBankHeaderSize = 156;
inline constexpr std::size_t kProgramBlockSize = 3256;
inline constexpr std::size_t kProgramNameFieldSize = 28;  // the name field of a program block
inline constexpr std::size_t kBankFileSize = kBankHeaderSize + kBankProgramCount * kProgramBlockSize;

enum class SourceKind { Bank, Program };

// A program as read from a file, before migration, with the version it was
// saved with.
struct SourceProgram {
    ProgramRecord record;
    float savedVersion = 0.0f;
};

struct SourceFile {
    SourceKind kind = SourceKind::Bank;
    std::vector<SourceProgram> programs;  // 128 for a bank, 1 for a program file
    // What the file's headers say that the fixed layout does not follow:
    // "the bank says 64 programs of 10 parameters; read as 128 of 800".
    std::vector<std::string> warnings;
};

// Reads a regular bank ("FxBk", 128 programs) or a regular program file
// ("FxCk", one program) from its bytes. The counts of programs and of
// parameters that the headers give are not followed (older files may rely
// on it), but another count than 128 and 800 is warned about. Returns an empty text on success,
// otherwise why the file is refused; nothing is filled then.
std::string parseSourceFile(const std::uint8_t* data, std::size_t size, SourceFile& out);

// Reads and parses the file at path; the reason names what went wrong.
std::string readSourceFile(const std::filesystem::path& path, SourceFile& out);

}  // namespace qvx

#pragma once

// Reading bytes: a bank or a program file into the records of its programs,
// as they were stored.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion/program_bank.h"

namespace qvx {

inline constexpr std::size_t kBankHeaderSize = 156;
inline constexpr std::size_t kProgramBlockSize = 3256;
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
};

// Reads a regular bank ("FxBk", 128 programs) or a regular program file
// ("FxCk", one program) from its bytes. Returns an empty text on success,
// otherwise why the file is refused; nothing is filled then.
std::string parseSourceFile(const std::uint8_t* data, std::size_t size, SourceFile& out);

// Reads and parses the file at path; the reason names what went wrong.
std::string readSourceFile(const std::filesystem::path& path, SourceFile& out);

}  // namespace qvx

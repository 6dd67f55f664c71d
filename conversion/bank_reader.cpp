#include "conversion/bank_reader.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "conversion/source_layout.h"
#include "support/file_input.h"

namespace qvx {
namespace {

constexpr std::size_t kNameOffset = 28;  // within a program block
constexpr std::size_t kParamsOffset = 56;
constexpr std::size_t kCountOffset = 24;  // numPrograms in the bank header, numParams in a program block

std::uint32_t bigEndianWord(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

bool hasTag(const std::uint8_t* data, std::size_t offset, std::string_view tag) {
    return std::memcmp(data + offset, tag.data(), tag.size()) == 0;
}

void readProgramBlock(const std::uint8_t* block, SourceProgram& program) {
    program = {};  // the parameters past the file's own start at 0
    for (std::size_t k = 0; k < kFileParamCount; ++k)
        program.record.params[k] = std::bit_cast<float>(bigEndianWord(block + kParamsOffset + 4 * k));
    program.savedVersion = program.record.params[source::version];

    // A name that fills its field is cut to 27 characters, then cleaned.
    char name[kProgramNameFieldSize];
    std::memcpy(name, block + kNameOffset, kProgramNameFieldSize);
    name[kProgramNameFieldSize - 1] = '\0';
    cleanProgramName(name);
    std::memcpy(program.record.name.data(), name, std::strlen(name) + 1);
}

std::string sizeReason(const char* kind, std::size_t size, std::size_t needed) {
    std::string reason = kind;
    reason += " is too short (";
    reason += std::to_string(size);
    reason += " bytes, needs ";
    reason += std::to_string(needed);
    reason += ")";
    return reason;
}

std::int32_t countAt(const std::uint8_t* header) {
    return static_cast<std::int32_t>(bigEndianWord(header + kCountOffset));
}

// The first program block's parameter count that is not 800, else 800.
std::int32_t parameterCountOfBank(const std::uint8_t* data) {
    for (std::size_t g = 0; g < kBankProgramCount; ++g) {
        const std::int32_t count = countAt(data + kBankHeaderSize + g * kProgramBlockSize);
        if (count != static_cast<std::int32_t>(kFileParamCount)) return count;
    }
    return static_cast<std::int32_t>(kFileParamCount);
}

void warnAboutCounts(const std::uint8_t* data, SourceFile& out) {
    constexpr auto kParams = static_cast<std::int32_t>(kFileParamCount);
    std::string warning;
    if (out.kind == SourceKind::Bank) {
        const std::int32_t programs = countAt(data);
        const std::int32_t params = parameterCountOfBank(data);
        if (programs == static_cast<std::int32_t>(kBankProgramCount) && params == kParams) return;
        warning = "the bank says " + std::to_string(programs) + " programs of " + std::to_string(params) +
                  " parameters; read as " + std::to_string(kBankProgramCount) + " of " + std::to_string(kParams);
    } else {
        const std::int32_t params = countAt(data);
        if (params == kParams) return;
        warning = "the program says " + std::to_string(params) + " parameters; read as " + std::to_string(kParams);
    }
    out.warnings.push_back(std::move(warning));
}

}  // namespace

StepResult parseSourceFile(const std::uint8_t* data, std::size_t size, SourceFile& out) {
    // A zip's first entry, or the end of an empty zip: archives are opened by
    // their name, so one given otherwise (a pipe, a bank's name) is told for
    // what it is.
    if (size >= 4 && (hasTag(data, 0, "PK\x03\x04") || hasTag(data, 0, "PK\x05\x06")))
        return StepResult::failed("a zip archive, which is read only from a file named *.zip");
    if (size < 12 || !hasTag(data, 0, "CcnK")) return StepResult::failed("not a VST bank or program file");
    if (hasTag(data, 8, "FxBk")) {
        if (size < kBankFileSize) return StepResult::failed(sizeReason("bank", size, kBankFileSize));
        out.kind = SourceKind::Bank;
        out.programs.resize(kBankProgramCount);
        for (std::size_t g = 0; g < kBankProgramCount; ++g)
            readProgramBlock(data + kBankHeaderSize + g * kProgramBlockSize, out.programs[g]);
        out.warnings.clear();
        warnAboutCounts(data, out);
        return {};
    }
    if (hasTag(data, 8, "FxCk")) {
        if (size < kProgramBlockSize) return StepResult::failed(sizeReason("program file", size, kProgramBlockSize));
        out.kind = SourceKind::Program;
        out.programs.resize(1);
        readProgramBlock(data, out.programs[0]);
        out.warnings.clear();
        warnAboutCounts(data, out);
        return {};
    }
    if (hasTag(data, 8, "FBCh") || hasTag(data, 8, "FPCh"))
        return StepResult::failed("opaque chunk file: only regular banks and programs can be converted");
    return StepResult::failed("unknown VST file kind");
}

StepResult readSourceFile(const std::filesystem::path& path, SourceFile& out) {
    // Nothing after the last block is read, however long the file is.
    std::vector<std::uint8_t> bytes;
    if (StepResult read = readFileStart(path, kBankFileSize, bytes); !read.ok()) return read;
    return parseSourceFile(bytes.data(), bytes.size(), out);
}

}  // namespace qvx

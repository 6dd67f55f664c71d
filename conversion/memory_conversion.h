#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/bank_reader.h"
#include "conversion/identical_patches.h"
#include "conversion/patch_naming.h"
#include "conversion/repatch_writer.h"

namespace qvx {

inline constexpr std::string_view kDefaultProductId = QVX_DEVICE_PRODUCT_ID;

struct ConvertedProgram {
    int number = 0;             // 1-based, within its input
    std::string storedName;     // as cleaned when read
    float savedVersion = 0.0f;  // the version parameter before migration
    std::string file;           // relative to the export folder: "Init 2.repatch" or "Bank/Init 2.repatch"
    std::string text;           // the patch file's bytes; empty when only names were asked for
    // With skipIdentical: the file of an earlier program with the same
    // text, which this one is not given again (its text stays empty).
    std::string sameAs;
};

struct ConvertedInput {
    std::string reason;  // why the input is refused; empty when it was converted
    SourceKind kind = SourceKind::Bank;
    std::string folder;  // its subfolder with one folder per bank
    // What its headers say that is not followed ("the bank says 64 programs
    // of 10 parameters; read as 128 of 800"); converted all the same.
    std::vector<std::string> warnings;
    std::vector<ConvertedProgram> programs;
};

struct MemoryConversionOptions {
    std::string productId{kDefaultProductId};
    bool perBank = false;
    bool listOnly = false;       // decide the names, leave the texts empty
    bool skipIdentical = false;  // as RunOptions::skipIdentical
};

// Converts inputs given as bytes, one after another, with no file system:
// the names, refusals and texts are those a run over files gives for the
// same inputs in the same order.
class MemoryConversion {
public:
    explicit MemoryConversion(MemoryConversionOptions options);

    // inputName is the input's file name ("bank.fxb"); its stem names the
    // bank's folder.
    ConvertedInput convert(std::string_view inputName, const std::uint8_t* data, std::size_t size);

private:
    MemoryConversionOptions options_;
    PatchNaming naming_;
    PropertySet properties_;
    PatchTextBuffer text_;
    FirstPlaceOfEachText<std::string> firstOfText_;
};

}  // namespace qvx

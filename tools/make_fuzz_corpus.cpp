// Writes the fuzzer's seed corpus into a folder: banks and program files of
// our own making, with the kinds of damage real files have (cut short, wrong
// tags, wild values, odd names), so that fuzzing starts from every branch of
// the reader.
//
// make_fuzz_corpus FOLDER

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "conversion/bank_reader.h"
#include "tools/demo_bank.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t kPluginId = 0x51565842;

void save(const std::filesystem::path& folder, const std::string& name, const Bytes& bytes) {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes cut(Bytes bytes, std::size_t size) {
    bytes.resize(std::min(bytes.size(), size));
    return bytes;
}

Bytes retagged(Bytes bytes, const char* tag) {
    std::copy_n(tag, 4, bytes.begin() + 8);
    return bytes;
}

// Values that take unusual paths through the number text and the mappings.
std::vector<qvx::ProgramImage> wildPrograms() {
    constexpr float kWild[] = {std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::max(),
                               -std::numeric_limits<float>::max(),
                               -0.0f,
                               1e-5f,
                               9.9999996e-6f,
                               999999.94f,
                               1e9f,
                               -2147483648.0f,
                               4294967296.0f,
                               0.99999994f};
    std::vector<qvx::ProgramImage> programs = qvx::demo::demoPrograms(7);
    for (std::size_t g = 0; g < programs.size(); ++g)
        for (std::size_t k = 0; k < programs[g].params.size(); ++k)
            if ((g + k) % 3 == 0) programs[g].params[k] = kWild[(g * 31 + k) % std::size(kWild)];
    return programs;
}

std::vector<qvx::ProgramImage> oddNames() {
    std::vector<qvx::ProgramImage> programs = qvx::demo::demoPrograms(3);
    const char* names[] = {"..",
                           ".",
                           "/",
                           "\\",
                           "../../escape",
                           "..\\..\\escape",
                           "CON",
                           "aux.txt",
                           "   ",
                           "a:b*c?d\"e<f>g|h",
                           "\x7f\x01\x1f",
                           "",
                           "Init",
                           "init",
                           "INIT",
                           "Init 2",
                           "1234567890123456789012345678"};
    for (std::size_t g = 0; g < std::size(names); ++g) programs[g].name = names[g];
    for (std::size_t g = std::size(names); g < programs.size(); ++g) {
        std::string high;
        for (std::size_t c = 0; c < 27; ++c) high += static_cast<char>((g * 27 + c) % 256);
        programs[g].name = high;
    }
    return programs;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_corpus FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    const Bytes demo = qvx::encodeBankFile(qvx::demo::demoPrograms(), kPluginId);
    save(folder, "demo.fxb", demo);
    save(folder, "wild.fxb", qvx::encodeBankFile(wildPrograms(), kPluginId));
    save(folder, "names.fxb", qvx::encodeBankFile(oddNames(), kPluginId));
    save(folder, "empty-programs.fxb", qvx::encodeBankFile({}, kPluginId));
    for (std::uint32_t variant = 1; variant <= 3; ++variant)
        save(folder, "variant-" + std::to_string(variant) + ".fxp",
             qvx::encodeProgramFile(qvx::demo::demoPrograms(variant)[variant * 10], kPluginId));
    save(folder, "wild.fxp", qvx::encodeProgramFile(wildPrograms()[0], kPluginId));

    // Damage: cut anywhere that matters, other tags, trailing bytes.
    for (std::size_t size : {std::size_t{0}, std::size_t{4}, std::size_t{11}, std::size_t{12}, qvx::kBankHeaderSize,
                             qvx::kBankHeaderSize + 100, qvx::kBankFileSize / 2, qvx::kBankFileSize - 1})
        save(folder, "bank-cut-" + std::to_string(size) + ".fxb", cut(demo, size));
    const Bytes program = qvx::encodeProgramFile(qvx::demo::demoPrograms()[5], kPluginId);
    for (std::size_t size : {std::size_t{12}, std::size_t{56}, qvx::kProgramBlockSize - 1})
        save(folder, "program-cut-" + std::to_string(size) + ".fxp", cut(program, size));
    for (const char* tag : {"FBCh", "FPCh", "FxCk", "XXXX"})
        save(folder, std::string("tag-") + tag + ".fxb", retagged(demo, tag));
    save(folder, "program-as-bank.fxp", retagged(program, "FxBk"));
    Bytes longer = demo;
    longer.resize(demo.size() + 4096, 0xAB);
    save(folder, "bank-with-tail.fxb", longer);
    Bytes notMagic = program;
    std::copy_n("KnCc", 4, notMagic.begin());
    save(folder, "not-a-chunk.fxp", notMagic);
    std::printf("seed corpus written to %s\n", folder.string().c_str());
    return 0;
}

#include "conversion/memory_conversion.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "conversion/bank_writer.h"
#include "conversion/conversion_run.h"
#include "tests/test_support.h"

namespace qvx {
namespace {

using test_support::currentImage;
using test_support::folderContents;
using test_support::readFile;
using test_support::ScratchFolder;

constexpr std::uint32_t kId = 0x51565842;

std::vector<ProgramImage> programsNamed(std::vector<std::string> names) {
    std::vector<ProgramImage> programs;
    for (std::size_t g = 0; g < 128; ++g) {
        ProgramImage image = currentImage(g < names.size() ? names[g] : "P " + std::to_string(g));
        image.params[1] = static_cast<float>(g) / 300.0f;
        programs.push_back(image);
    }
    return programs;
}

// The same inputs in the same order give the same tree in memory as on disk:
// names shared between banks, a refused input between them, flat and per bank.
TEST(MemoryConversion, GivesTheFilesOfTheRunOverFiles) {
    ScratchFolder folder;
    const std::vector<std::uint8_t> a = encodeBankFile(programsNamed({"Init", "Con", "", "  Bass:1"}), kId);
    std::vector<std::uint8_t> b = encodeBankFile(programsNamed({"init", "Init 2"}), kId);
    b[27] = 64;  // a header that says 64 programs: warned about the same way
    const std::string junkText = "not a bank at all";
    const std::vector<std::uint8_t> junk(junkText.begin(), junkText.end());
    const std::vector<std::filesystem::path> inputs = {folder.write("a.fxb", a), folder.write("junk.fxb", junk),
                                                       folder.write("...fxb", b)};
    for (const bool perBank : {false, true}) {
        SCOPED_TRACE(perBank ? "per bank" : "flat");
        RunOptions options;
        options.exportFolder = folder / (perBank ? "disk-per-bank" : "disk-flat");
        options.productId = "org.example.Device";
        options.perBank = perBank;
        const RunReport report = runConversion(inputs, options);

        MemoryConversion memory({"org.example.Device", perBank, false});
        std::map<std::string, std::string> inMemory;
        std::vector<std::string> refusals;
        std::vector<std::vector<std::string>> warnings;
        for (const auto& [name, bytes] : {std::pair{"a.fxb", &a}, {"junk.fxb", &junk}, {"...fxb", &b}}) {
            const ConvertedInput input = memory.convert(name, bytes->data(), bytes->size());
            refusals.push_back(input.reason);
            warnings.push_back(input.warnings);
            for (const ConvertedProgram& program : input.programs) inMemory[program.file] = program.text;
        }
        EXPECT_EQ(inMemory, folderContents(options.exportFolder));
        ASSERT_EQ(report.inputs.size(), refusals.size());
        for (std::size_t i = 0; i < refusals.size(); ++i) {
            EXPECT_EQ(refusals[i], report.inputs[i].reason) << i;
            EXPECT_EQ(warnings[i], report.inputs[i].warnings) << i;
        }
        EXPECT_EQ(warnings[2].size(), 1u);
    }
}

// The same patches are skipped in memory as on disk, and the texts that are
// given are those of the files written.
TEST(MemoryConversion, SkipsIdenticalPatchesAsTheRunOverFilesDoes) {
    ScratchFolder folder;
    std::vector<ProgramImage> programs = programsNamed({"Init", "Lead", "Init"});
    programs[2].params = programs[0].params;
    programs[5].params = programs[1].params;
    const std::vector<std::uint8_t> bank = encodeBankFile(programs, kId);
    const std::vector<std::filesystem::path> inputs = {folder.write("a.fxb", bank), folder.write("b.fxb", bank)};
    RunOptions options;
    options.exportFolder = folder / "disk";
    options.productId = "org.example.Device";
    options.skipIdentical = true;
    const RunReport report = runConversion(inputs, options);
    ASSERT_TRUE(report.complete());

    MemoryConversion memory({"org.example.Device", false, false, true});
    std::map<std::string, std::string> inMemory, sameInMemory, sameOnDisk;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const ConvertedInput input = memory.convert(inputs[i].filename().string(), bank.data(), bank.size());
        ASSERT_EQ(input.programs.size(), 128u);
        for (std::size_t g = 0; g < 128; ++g) {
            const ConvertedProgram& program = input.programs[g];
            if (program.sameAs.empty())
                inMemory[program.file] = program.text;
            else
                sameInMemory[program.file] = program.sameAs;
            const ProgramOutcome& onDisk = report.inputs[i].programs[g];
            if (!onDisk.sameAs.empty()) sameOnDisk[onDisk.file.filename().string()] = onDisk.sameAs.filename().string();
        }
    }
    EXPECT_EQ(inMemory, folderContents(options.exportFolder));
    EXPECT_EQ(sameInMemory, sameOnDisk);
    EXPECT_EQ(sameInMemory.size(), 2u + 128u);
    EXPECT_EQ(sameInMemory["Init 2.repatch"], "Init.repatch");
    EXPECT_EQ(sameInMemory["P 5.repatch"], "Lead.repatch");
}

TEST(MemoryConversion, NamesOnlyDecidesNamesWithoutTexts) {
    const std::vector<std::uint8_t> bank = encodeBankFile(programsNamed({"Init", "Init"}), kId);
    MemoryConversion memory({std::string(kDefaultProductId), false, true});
    const ConvertedInput input = memory.convert("x.fxb", bank.data(), bank.size());
    ASSERT_TRUE(input.reason.empty());
    ASSERT_EQ(input.programs.size(), 128u);
    EXPECT_EQ(input.programs[1].file, "Init 2.repatch");
    EXPECT_EQ(input.programs[1].number, 2);
    EXPECT_EQ(input.programs[1].storedName, "Init");
    EXPECT_TRUE(input.programs[1].text.empty());
}

}  // namespace
}  // namespace qvx

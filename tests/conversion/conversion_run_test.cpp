#include "conversion/conversion_run.h"

#include <gtest/gtest.h>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "conversion/bank_writer.h"
#include "conversion/source_layout.h"
#include "tests/test_support.h"

namespace qvx {
namespace {

using test_support::currentImage;
using test_support::filesIn;
using test_support::folderContents;
using test_support::readFile;
using test_support::ScratchFolder;

constexpr std::uint32_t kId = 0x51565842;

std::vector<ProgramImage> namedPrograms(const std::string& stem) {
    std::vector<ProgramImage> programs;
    for (int g = 0; g < 128; ++g) {
        ProgramImage image = currentImage(stem + " " + std::to_string(g));
        image.params[1] = static_cast<float>(g) / 200.0f;
        programs.push_back(image);
    }
    return programs;
}

RunReport run(const std::vector<std::filesystem::path>& inputs, const std::filesystem::path& out, unsigned jobs = 1,
              bool perBank = false) {
    RunOptions options;
    options.exportFolder = out;
    options.productId = "org.example.Device";
    options.jobs = jobs;
    options.perBank = perBank;
    return runConversion(inputs, options);
}

TEST(ConversionRun, EachProgramDependsOnItselfAlone) {
    ScratchFolder folder;
    std::vector<ProgramImage> programs = namedPrograms("P");
    programs[5].params[source::fx1Type] = 16.5f / source::effectTypeSteps;  // gater with all steps on
    programs[5].params[source::fx1Parameter6] = 1.0f;
    programs[5].params[source::fx1Parameter7] = 1.0f;
    const auto bank = folder.write("bank.fxb", encodeBankFile(programs, kId));

    const RunReport first = run({bank}, folder / "first");
    ASSERT_TRUE(first.complete());
    EXPECT_EQ(first.writtenFiles(), 128u);
    const std::string gater = readFile(folder / "first" / "P 5.repatch");
    const std::string after = readFile(folder / "first" / "P 6.repatch");
    EXPECT_NE(gater.find("gate_r_16\"  type=\"boolean\" >\r\n               true"), std::string::npos);
    EXPECT_NE(after.find("gate_r_16\"  type=\"boolean\" >\r\n               false"), std::string::npos);

    ASSERT_TRUE(run({bank, bank}, folder / "second").complete());
    EXPECT_EQ(folderContents(folder / "first"), folderContents(folder / "second"));
}

TEST(ConversionRun, ARerunLeavesFilesThatHoldTheirTextAlone) {
    ScratchFolder folder;
    std::vector<ProgramImage> programs = namedPrograms("P");
    const auto bank = folder.write("bank.fxb", encodeBankFile(programs, kId));
    ASSERT_EQ(run({bank}, folder / "out").writtenFiles(), 128u);
    const auto anHourAgo = std::filesystem::last_write_time(folder / "out" / "P 0.repatch") - std::chrono::hours(1);
    for (const std::string& name : filesIn(folder / "out"))
        std::filesystem::last_write_time(folder / "out" / name, anHourAgo);

    programs[7].params[1] = 0.75f;
    folder.write("bank.fxb", encodeBankFile(programs, kId));
    const RunReport again = run({bank}, folder / "out", 4);
    EXPECT_TRUE(again.complete());
    EXPECT_EQ(again.writtenFiles(), 1u);
    EXPECT_EQ(again.unchangedFiles(), 127u);
    ASSERT_EQ(again.inputs[0].programs.size(), 128u);
    for (const ProgramOutcome& program : again.inputs[0].programs) {
        EXPECT_EQ(program.state, program.number == 8 ? PatchState::Written : PatchState::Unchanged) << program.file;
        EXPECT_EQ(std::filesystem::last_write_time(program.file) == anHourAgo, program.number != 8) << program.file;
    }
    EXPECT_EQ(filesIn(folder / "out").size(), 128u);
}

TEST(ConversionRun, NoProgramOverwritesAnother) {
    ScratchFolder folder;
    std::vector<ProgramImage> a = namedPrograms("A"), b = namedPrograms("B");
    a[0].name = "Init";
    a[1].name = "Init";
    a[2].name = "INIT";
    a[3].name = "Init 2";
    a[4].name = "";
    a[5].name = "Con";
    b[0].name = "init";
    const auto bankA = folder.write("a.fxb", encodeBankFile(a, kId));
    const auto bankB = folder.write("b.fxb", encodeBankFile(b, kId));
    const RunReport report = run({bankA, bankB}, folder / "out");
    ASSERT_TRUE(report.complete());
    EXPECT_EQ(report.writtenFiles(), 256u);
    const std::vector<std::string> expected = {"Init", "Init 2", "INIT 3", "Init 2 2", "Program 005", "Con_"};
    for (std::size_t g = 0; g < expected.size(); ++g)
        EXPECT_EQ(report.inputs[0].programs[g].file.filename().string(), expected[g] + ".repatch");
    EXPECT_EQ(report.inputs[1].programs[0].file.filename().string(), "init 4.repatch");
    EXPECT_EQ(filesIn(folder / "out").size(), 256u);
}

// A list converted in parts, each part after the inputs of the parts before
// (namedBefore), gives the files of one run of the whole list: a name of an
// earlier part is not taken again, nor a bank given again converted twice.
TEST(ConversionRun, AListConvertedInPartsGivesTheFilesOfOneRun) {
    ScratchFolder folder;
    std::vector<ProgramImage> a = namedPrograms("A"), b = namedPrograms("B");
    a[0].name = "Init";
    b[0].name = "Init";
    b[1].name = "A 7";
    const auto bankA = folder.write("a.fxb", encodeBankFile(a, kId));
    const auto bankB = folder.write("b.fxb", encodeBankFile(b, kId));
    const auto bankC = folder.write("c.fxb", encodeBankFile(namedPrograms("C"), kId));
    ASSERT_TRUE(run({bankA, bankB, bankA, bankC}, folder / "whole").complete());

    RunOptions options;
    options.exportFolder = folder / "parts";
    options.productId = "org.example.Device";
    std::size_t announced = 0, total = 0;
    options.onInputDone = [&](const InputOutcome&, std::size_t done, std::size_t all) {
        announced = done;
        total = all;
    };
    ASSERT_TRUE(runConversion(std::vector<std::filesystem::path>{bankA}, options).complete());
    options.namedBefore = {bankA};
    const RunReport second = runConversion(std::vector<std::filesystem::path>{bankB, bankA, bankC}, options);
    ASSERT_TRUE(second.complete());
    ASSERT_EQ(second.inputs.size(), 3u);  // its own inputs alone
    EXPECT_EQ(second.inputs[0].programs[0].file.filename().string(), "Init 2.repatch");
    EXPECT_EQ(second.inputs[0].programs[1].file.filename().string(), "A 7 2.repatch");
    EXPECT_EQ(second.inputs[1].status, InputStatus::Duplicate);
    EXPECT_EQ(second.inputs[1].duplicateOf, 1u);
    EXPECT_EQ(second.writtenFiles(), 256u);  // b and c; a's are not written again
    EXPECT_EQ(announced, 3u);
    EXPECT_EQ(total, 3u);
    EXPECT_EQ(folderContents(folder / "parts"), folderContents(folder / "whole"));
}

TEST(ConversionRun, SameBankTwiceIsConvertedOnce) {
    ScratchFolder folder;
    const auto bank = folder.write("bank.fxb", encodeBankFile(namedPrograms("P"), kId));
    const auto other = folder.write("other.fxb", encodeBankFile(namedPrograms("Q"), kId));
    std::error_code noLinks;
    std::filesystem::create_hard_link(bank, folder / "link.fxb", noLinks);
    std::vector<std::filesystem::path> inputs = {bank, other, folder.path() / "." / "bank.fxb"};
    if (!noLinks) inputs.push_back(folder / "link.fxb");
    const RunReport report = run(inputs, folder / "out");
    ASSERT_EQ(report.inputs.size(), inputs.size());
    EXPECT_EQ(report.inputs[1].status, InputStatus::Converted);
    for (std::size_t i = 2; i < inputs.size(); ++i) {
        EXPECT_EQ(report.inputs[i].status, InputStatus::Duplicate) << inputs[i];
        EXPECT_EQ(report.inputs[i].duplicateOf, 0u);
    }
    EXPECT_TRUE(report.complete());
    EXPECT_EQ(filesIn(folder / "out").size(), 256u);
}

TEST(ConversionRun, RefusedInputsWriteNothingAndTheRunGoesOn) {
    ScratchFolder folder;
    auto chunk = encodeBankFile(namedPrograms("C"), kId);
    std::copy_n("FBCh", 4, chunk.begin() + 8);
    const std::vector<std::filesystem::path> inputs = {
        folder.write("chunk.fxb", chunk),
        folder / "missing.fxb",
        folder.write("one.fxp", encodeProgramFile(currentImage("Solo"), kId)),
    };
    const RunReport report = run(inputs, folder / "out");
    EXPECT_FALSE(report.complete());
    EXPECT_EQ(report.inputs[0].status, InputStatus::Refused);
    EXPECT_EQ(report.inputs[1].status, InputStatus::Refused);
    EXPECT_TRUE(report.inputs[1].reason.starts_with("cannot open")) << report.inputs[1].reason;
    EXPECT_EQ(report.inputs[2].status, InputStatus::Converted);
    EXPECT_EQ(report.inputs[2].kind, SourceKind::Program);
    ASSERT_EQ(report.inputs[2].programs.size(), 1u);
    EXPECT_EQ(report.inputs[2].programs[0].number, 1);
    EXPECT_EQ(filesIn(folder / "out"), std::vector<std::string>{"Solo.repatch"});
}

TEST(ConversionRun, UnwritableFilesAndFoldersAreReported) {
    ScratchFolder folder;
    const auto bank = folder.write("bank.fxb", encodeBankFile(namedPrograms("P"), kId));
    const auto blocked = folder.write("not-a-folder", {1, 2, 3});
    const RunReport noFolder = run({bank}, blocked);
    EXPECT_FALSE(noFolder.complete());
    EXPECT_NE(noFolder.folderError, "");
    EXPECT_EQ(noFolder.failedFiles(), 128u);
    EXPECT_EQ(noFolder.writtenFiles(), 0u);

    std::filesystem::create_directories(folder / "out" / "P 7.repatch");
    const RunReport oneFile = run({bank}, folder / "out");
    EXPECT_EQ(oneFile.failedFiles(), 1u);
    EXPECT_EQ(oneFile.writtenFiles(), 127u);
    EXPECT_EQ(oneFile.inputs[0].programs[7].state, PatchState::Failed);
    EXPECT_NE(oneFile.inputs[0].programs[7].error, "");
    for (const std::string& name : filesIn(folder / "out")) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST(ConversionRun, AFolderInPlaceOfABankIsRefused) {
    ScratchFolder folder;
    std::filesystem::create_directories(folder / "folder.fxb");
    const auto bank = folder.write("bank.fxb", encodeBankFile(namedPrograms("P"), kId));
    const RunReport report = run({folder / "folder.fxb", bank}, folder / "out");
    EXPECT_EQ(report.inputs[0].status, InputStatus::Refused);
    EXPECT_EQ(report.inputs[0].reason, "is a folder, not a file");
    EXPECT_EQ(report.writtenFiles(), 128u);
}

TEST(ConversionRun, AnExportFolderThatDisappearsIsNamedOnce) {
    ScratchFolder folder;
    std::vector<std::filesystem::path> inputs;
    for (int i = 0; i < 3; ++i)
        inputs.push_back(folder.write("bank" + std::to_string(i) + ".fxb", encodeBankFile(namedPrograms("B"), kId)));
    RunOptions options;
    options.exportFolder = folder / "out";
    options.keepWrittenPrograms = false;
    std::error_code removal;
    options.onInputDone = [&](const InputOutcome&, std::size_t done, std::size_t) {
        if (done == 1) std::filesystem::remove_all(folder / "out", removal);
    };
    const RunReport report = runConversion(inputs, options);
#ifdef _WIN32
    // Windows: the run holds its folder open without sharing its deletion,
    // so that nobody can move it away or replace it meanwhile.
    EXPECT_TRUE(removal);
    EXPECT_EQ(report.writtenFiles(), 384u);
    EXPECT_TRUE(report.complete());
    return;
#endif
    EXPECT_FALSE(removal);
    EXPECT_EQ(report.writtenFiles(), 128u);
    EXPECT_EQ(report.failedFiles(), 256u);
    EXPECT_EQ(report.folderError, "export folder " + (folder / "out").string() + " disappeared during the run");
    ASSERT_EQ(report.problems().size(), 1u);
    EXPECT_EQ(report.problems()[0].reason, report.folderError);
    EXPECT_FALSE(std::filesystem::exists(folder / "out"));  // not made again behind the user's back
    // Only the programs that were not written are kept.
    EXPECT_TRUE(report.inputs[0].programs.empty());
    EXPECT_EQ(report.inputs[1].programs.size(), 128u);
}

TEST(ConversionRun, ResultIsTheSameForEveryNumberOfJobs) {
    ScratchFolder folder;
    std::vector<std::filesystem::path> inputs;
    for (int i = 0; i < 5; ++i) {
        std::vector<ProgramImage> programs = namedPrograms("Shared");  // every bank claims the same names
        for (ProgramImage& p : programs) p.params[2] = static_cast<float>(i) / 10.0f;
        inputs.push_back(folder.write("bank" + std::to_string(i) + ".fxb", encodeBankFile(programs, kId)));
    }
    ASSERT_TRUE(run(inputs, folder / "serial", 1).complete());
    ASSERT_TRUE(run(inputs, folder / "parallel", 4).complete());
    const auto serial = folderContents(folder / "serial");
    EXPECT_EQ(serial.size(), 640u);
    EXPECT_EQ(serial, folderContents(folder / "parallel"));
}

TEST(ConversionRun, PerBankFoldersAndListing) {
    ScratchFolder folder;
    std::filesystem::create_directories(folder / "other");
    const std::vector<std::filesystem::path> inputs = {
        folder.write("bass.fxb", encodeBankFile(namedPrograms("P"), kId)),
        folder.write("other/bass.fxb", encodeBankFile(namedPrograms("P"), kId)),
    };
    ASSERT_TRUE(run(inputs, folder / "out", 2, true).complete());
    EXPECT_EQ(filesIn(folder / "out"), (std::vector<std::string>{"bass", "bass 2"}));
    EXPECT_EQ(filesIn(folder / "out" / "bass 2").size(), 128u);
    EXPECT_TRUE(std::filesystem::exists(folder / "out" / "bass 2" / "P 0.repatch"));

    RunOptions listing;
    listing.exportFolder = folder / "listed";
    listing.listOnly = true;
    const RunReport report = runConversion(inputs, listing);
    EXPECT_FALSE(std::filesystem::exists(folder / "listed"));
    EXPECT_EQ(report.writtenFiles(), 0u);
    EXPECT_TRUE(report.complete());
    EXPECT_EQ(report.inputs[1].programs[0].file, folder / "listed" / "P 0 2.repatch");
    EXPECT_EQ(report.inputs[1].programs[0].savedVersion, 0.115f);
}

// Banks whose programs repeat each other's sounds under other names, and
// names under other sounds: with the option each text is written once, by its
// first patch in input order, whatever the jobs, and every written patch keeps
// the name it has without the option.
TEST(ConversionRun, SkipIdenticalWritesEachTextOnceUnderTheSameNames) {
    ScratchFolder folder;
    std::vector<ProgramImage> a = namedPrograms("A"), b = namedPrograms("A");
    a[3] = a[1];  // "A 1" again, under its own name
    a[3].name = "Again";
    b[0].name = "Init";  // B's programs are A's sounds, but for one
    b[7].params[2] = 0.5f;
    const std::vector<std::filesystem::path> inputs = {folder.write("a.fxb", encodeBankFile(a, kId)),
                                                       folder.write("b.fxb", encodeBankFile(b, kId))};
    for (const bool perBank : {false, true}) {
        SCOPED_TRACE(perBank ? "per bank" : "flat");
        const std::filesystem::path everyOut = folder / (perBank ? "every-per-bank" : "every");
        const RunReport every = run(inputs, everyOut, 1, perBank);
        ASSERT_TRUE(every.complete());
        const auto everyFile = folderContents(everyOut);
        ASSERT_EQ(everyFile.size(), 256u);

        std::map<std::string, std::string> firstTree;
        for (const unsigned jobs : {1u, 8u}) {
            SCOPED_TRACE(jobs);
            const std::filesystem::path out = folder / ("skip-" + std::to_string(perBank) + std::to_string(jobs));
            RunOptions options;
            options.exportFolder = out;
            options.productId = "org.example.Device";
            options.jobs = jobs;
            options.perBank = perBank;
            options.skipIdentical = true;
            const RunReport report = runConversion(inputs, options);
            ASSERT_TRUE(report.complete());
            // "Again", and B but for its changed program and the sound that "Again" took in A.
            EXPECT_EQ(report.identicalFiles(), 1u + 126u);
            EXPECT_EQ(report.writtenFiles(), 256u - 127u);
            EXPECT_EQ(report.inputs[0].identical + report.inputs[1].identical, report.identicalFiles());

            const auto tree = folderContents(out);
            for (const auto& [name, text] : tree) EXPECT_EQ(everyFile.at(name), text) << name;
            for (std::size_t i = 0; i < inputs.size(); ++i) {
                for (std::size_t g = 0; g < 128; ++g) {
                    const ProgramOutcome& program = report.inputs[i].programs[g];
                    EXPECT_EQ(program.file.lexically_relative(out),
                              every.inputs[i].programs[g].file.lexically_relative(everyOut));
                    const std::string name = program.file.lexically_relative(out).generic_string();
                    if (program.sameAs.empty()) {
                        EXPECT_EQ(program.state, PatchState::Written) << name;
                        EXPECT_EQ(tree.count(name), 1u) << name;
                        continue;
                    }
                    EXPECT_EQ(program.state, PatchState::Identical) << name;
                    EXPECT_EQ(tree.count(name), 0u) << name;
                    const std::string first = program.sameAs.lexically_relative(out).generic_string();
                    ASSERT_EQ(tree.count(first), 1u) << name << " is said to be the same as " << first;
                    EXPECT_EQ(tree.at(first), everyFile.at(name)) << name;
                }
            }
            EXPECT_EQ(report.inputs[0].programs[3].sameAs, report.inputs[0].programs[1].file);
            EXPECT_EQ(report.inputs[1].programs[0].sameAs, report.inputs[0].programs[0].file);
            EXPECT_EQ(report.inputs[1].programs[3].state, PatchState::Written);
            EXPECT_EQ(report.inputs[1].programs[7].state, PatchState::Written);
            if (jobs == 1)
                firstTree = tree;
            else
                EXPECT_EQ(tree, firstTree);
        }
    }
}

}  // namespace
}  // namespace qvx

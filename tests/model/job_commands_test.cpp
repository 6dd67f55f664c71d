#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "conversion/bank_writer.h"
#include "conversion/conversion_run.h"
#include "conversion/run_report.h"
#include "editor/text_label.h"
#include "model/converter_model.h"
#include "model/dropped_files.h"
#include "model/folder_selection.h"
#include "model/help_command.h"
#include "model/source_selection.h"
#include "support/bounded_copy.h"
#include "support/path_parts.h"
#include "support/source_files.h"
#include "support/utf8_text.h"
#include "tests/plugin/fake_platform_services.h"
#include "tests/support/zip_builder.h"
#include "tests/test_support.h"

namespace qvx {
namespace {

using test_support::FakePlatformServices;

// The buffer of a several-file choice: folder, names, each ended by NUL, and
// an empty text after the last.
std::pair<std::string, std::size_t> severalFiles(const std::string& folder, const std::vector<std::string>& names) {
    std::string buffer = folder + '\0';
    for (const std::string& name : names) buffer += name + '\0';
    buffer += '\0';
    return {buffer, folder.size() + 1};
}

std::pair<std::string, std::size_t> oneFile(const std::string& path) { return {path + '\0', path.rfind('\\') + 1}; }

ConversionJob initialJob() {
    ConversionJob job;
    copyBounded(job.bankFolder, "c:\\");
    copyBounded(job.exportFolder, "c:\\");
    copyBounded(job.filesText, "None");
    copyBounded(job.folderText, "None");
    return job;
}

TEST(SourceSelection, SummaryRule) {
    struct Case {
        std::vector<std::string> names;
        bool listWasCut;
        std::string summary;
    };
    const std::string sixty(60, 'a'), fifty(50, 'b'), ten(10, 'c');
    const Case cases[] = {
        {{"a.fxb", "b.fxb", "c.fxb"}, false, "a.fxb, b.fxb, c.fxb"},
        {{sixty, fifty, ten}, false, sixty + ", " + ten + ".."},
        {{std::string(90, 'x'), std::string(10, 'y')}, false, std::string(90, 'x') + ".."},  // 90 + 10 is not below 100
        {{std::string(90, 'x'), std::string(9, 'y')}, false, std::string(90, 'x') + ", " + std::string(9, 'y')},
        {{"C:\\" + std::string(97, 'p')}, false, ".."},
        {{"a.fxb"}, true, "a.fxb.."},
    };
    for (const Case& c : cases) EXPECT_EQ(summariseChoice(c.names, c.listWasCut), c.summary);
}

TEST(SourceSelection, OneFileGivesItsPathAndFolder) {
    FakePlatformServices services;
    services.fileAnswer = oneFile("C:\\Banks\\a.fxb");
    ConversionJob job = initialJob();
    ChosenArchives archives;
    copyBounded(job.bankFolder, "D:\\Start");
    selectSourceFiles(job, archives, services);

    ASSERT_EQ(services.fileDialogs.size(), 1u);
    const auto& call = services.fileDialogs[0];
    EXPECT_EQ(call.title, "Select Files");
    EXPECT_EQ(call.initialFolder, "D:\\Start");
    EXPECT_EQ(call.filter, "*.fxb;*.zip");
    EXPECT_EQ(call.defaultExtension, "fxb");
    EXPECT_EQ(call.flags, 0x80A00u);
    EXPECT_EQ(job.sourceCount, 1);
    EXPECT_STREQ(job.sourceNames[0].data(), "C:\\Banks\\a.fxb");
    EXPECT_STREQ(job.sourcePaths[0].data(), "C:\\Banks\\a.fxb");
    EXPECT_STREQ(job.bankFolder.data(), "C:\\Banks\\");
    EXPECT_STREQ(job.filesText.data(), "C:\\Banks\\a.fxb");
}

TEST(SourceSelection, SeveralFilesAreJoinedToTheirFolder) {
    struct Case {
        std::string folder;
        std::string firstPath;
    };
    for (const Case& c : {Case{"C:\\Banks", "C:\\Banks\\a.fxb"}, Case{"C:\\", "C:\\\\a.fxb"}}) {
        FakePlatformServices services;
        services.fileAnswer = severalFiles(c.folder, {"a.fxb", "b.fxb", "c.fxb"});
        ConversionJob job = initialJob();
        ChosenArchives archives;
        selectSourceFiles(job, archives, services);
        EXPECT_EQ(job.sourceCount, 3);
        EXPECT_STREQ(job.sourceNames[2].data(), "c.fxb");
        EXPECT_STREQ(job.sourcePaths[0].data(), c.firstPath.c_str());
        EXPECT_STREQ(job.bankFolder.data(), c.folder.c_str());
        EXPECT_STREQ(job.filesText.data(), "a.fxb, b.fxb, c.fxb");
    }
}

TEST(SourceSelection, CancelKeepsThePreviousChoice) {
    FakePlatformServices services;
    services.fileAnswer = severalFiles("C:\\Banks", {"a.fxb", "b.fxb"});
    ConversionJob job = initialJob();
    ChosenArchives archives;
    selectSourceFiles(job, archives, services);
    services.fileAnswer.reset();
    selectSourceFiles(job, archives, services);
    EXPECT_EQ(job.sourceCount, 2);
    EXPECT_STREQ(job.sourcePaths[1].data(), "C:\\Banks\\b.fxb");
    EXPECT_STREQ(job.filesText.data(), "a.fxb, b.fxb");
    EXPECT_STREQ(job.bankFolder.data(), "C:\\Banks");
}

TEST(SourceSelection, MoreThan256FilesKeepTheFirst256) {
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back(std::to_string(i) + ".fxb");
    FakePlatformServices services;
    services.fileAnswer = severalFiles("C:\\B", names);
    ConversionJob job = initialJob();
    ChosenArchives archives;
    selectSourceFiles(job, archives, services);
    EXPECT_EQ(job.sourceCount, 256);
    EXPECT_STREQ(job.sourcePaths[255].data(), "C:\\B\\255.fxb");
    const std::string summary = job.filesText.data();
    EXPECT_TRUE(summary.starts_with("0.fxb, 1.fxb, ")) << summary;
    EXPECT_TRUE(summary.ends_with("..")) << summary;
    // The choice is taken in parts, and said so before anything is converted.
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0],
              "You chose 300 banks; the converter takes 256 at a time.\n\nThe first 256 are chosen now. After you "
              "convert them, the other 44 (from \"256.fxb\" on) are chosen for you: press CONVERT again to convert "
              "them too.");
    EXPECT_EQ(services.messageFlags[0], 0x30u);
    EXPECT_EQ(job.wholeChoice.paths.size(), 300u);
}

TEST(SourceSelection, PathsTooLongForTheJobAreRefused) {
    FakePlatformServices services;
    services.fileAnswer = severalFiles("C:\\Banks", {"a.fxb"});
    ConversionJob job = initialJob();
    ChosenArchives archives;
    selectSourceFiles(job, archives, services);

    services.fileAnswer = severalFiles("C:\\" + std::string(250, 'd'), {"long-name.fxb"});
    selectSourceFiles(job, archives, services);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_NE(services.messages[0].find("too long"), std::string::npos);
    EXPECT_EQ(job.sourceCount, 1);  // the earlier choice stands
    EXPECT_STREQ(job.sourcePaths[0].data(), "C:\\Banks\\a.fxb");
}

// "Ж" repeated: two bytes of UTF-8 each.
std::string cyrillic(std::size_t characters) {
    std::string text;
    for (std::size_t i = 0; i < characters; ++i) text += "\xD0\x96";
    return text;
}

TEST(SourceSelection, TheLimitsCountCharactersNotBytes) {
    FakePlatformServices services;
    ConversionJob job = initialJob();
    ChosenArchives archives;
    // 255 characters in all, 505 bytes: the job holds it.
    const std::string longest = "C:\\" + cyrillic(248) + ".fxb";
    services.fileAnswer = oneFile(longest);
    selectSourceFiles(job, archives, services);
    EXPECT_EQ(job.sourceCount, 1);
    EXPECT_EQ(std::string(job.sourcePaths[0].data()), longest);
    EXPECT_TRUE(services.messages.empty());

    services.fileAnswer = oneFile("C:\\" + cyrillic(249) + ".fxb");
    selectSourceFiles(job, archives, services);
    EXPECT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(std::string(job.sourcePaths[0].data()), longest);

    // Names of 60 and 39 characters fit the summary's 100 however many bytes they take.
    EXPECT_EQ(summariseChoice({cyrillic(60), cyrillic(39)}, false), cyrillic(60) + ", " + cyrillic(39));
    EXPECT_EQ(summariseChoice({cyrillic(60), cyrillic(40)}, false), cyrillic(60) + "..");

    services.folderAnswer = "D:\\" + cyrillic(252);
    selectExportFolder(job, services);
    EXPECT_EQ(std::string(job.folderText.data()), "D:\\" + cyrillic(252));
    services.folderAnswer = "D:\\" + cyrillic(253);
    selectExportFolder(job, services);
    EXPECT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(std::string(job.exportFolder.data()), "D:\\" + cyrillic(252));
}

TEST(TextLabel, KeepsAtMost255CharactersOfAnyScript) {
    const std::pair<std::string, std::string> cases[] = {
        {std::string(300, 'a'), std::string(255, 'a')},
        {cyrillic(300), cyrillic(255)},
        {"x" + cyrillic(254) + "y", "x" + cyrillic(254)},
    };
    for (const auto& [given, kept] : cases) {
        auto* label = new TextLabel(gui::CRect(0, 0, 10, 10), nullptr, 0, given.c_str());
        EXPECT_EQ(std::string(label->text), kept);
        label->setText(("z" + given).c_str());
        EXPECT_EQ(std::string(label->text), std::string(utf8Prefix("z" + given, 255)));
        label->forget();
    }
}

TEST(SourceSelection, DialogBufferParsing) {
    const auto [single, singleOffset] = oneFile("C:\\x\\bank.fxb");
    const FileChoice one = parseFileDialogBuffer(single.data(), single.size(), singleOffset);
    EXPECT_TRUE(one.single);
    EXPECT_EQ(one.folder, "C:\\x\\");
    EXPECT_EQ(one.names, std::vector<std::string>{"C:\\x\\bank.fxb"});

    const std::string folderOnly = std::string("C:\\x") + '\0' + '\0';
    const FileChoice none = parseFileDialogBuffer(folderOnly.data(), folderOnly.size(), 5);
    EXPECT_FALSE(none.single);
    EXPECT_TRUE(none.names.empty());

    const std::string unterminated = std::string("C:\\x") + '\0' + "a.fxb";  // no final NUL
    const FileChoice cut = parseFileDialogBuffer(unterminated.data(), unterminated.size(), 5);
    EXPECT_EQ(cut.names, std::vector<std::string>{"a.fxb"});
}

TEST(FolderSelection, ConfirmCancelAndTooLong) {
    FakePlatformServices services;
    ConversionJob job = initialJob();
    ChosenArchives archives;
    services.folderAnswer = "D:\\Out";
    selectExportFolder(job, services);
    EXPECT_STREQ(job.exportFolder.data(), "D:\\Out");
    EXPECT_STREQ(job.folderText.data(), "D:\\Out");

    services.folderAnswer.reset();
    selectExportFolder(job, services);
    EXPECT_STREQ(job.exportFolder.data(), "D:\\Out");
    EXPECT_STREQ(job.folderText.data(), "D:\\Out");
    EXPECT_STREQ(job.dialogResult.data(), "");

    services.folderAnswer = "D:\\" + std::string(300, 'f');
    selectExportFolder(job, services);
    EXPECT_STREQ(job.exportFolder.data(), "D:\\Out");
    EXPECT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.folderDialogStarts, (std::vector<std::string>{"c:\\", "D:\\Out", "D:\\Out"}));
}

// A folder named in four scripts, with these files in it.
std::filesystem::path folderWith(const test_support::ScratchFolder& scratch, const std::string& name,
                                 const std::vector<std::string>& files) {
    const std::filesystem::path folder = scratch.path() / pathFromUtf8(name);
    std::filesystem::create_directories(folder);
    for (const std::string& file : files) std::ofstream(folder / pathFromUtf8(file)) << "bank";
    return folder;
}

const std::string kUnicodeFolder = "Banks J\xC3\xB6rg \xD0\x94\xD0\xBC \xE9\x9F\xB3 \xF0\x9F\x8E\xB9";

// The finish message shows three problems of each reason and counts the
// rest, as the command line's diagnostics do, so that a folder that refuses
// every file does not hide a bank refused for another reason.
TEST(FinishMessage, ShowsThreeProblemsOfEachReasonAndCountsTheRest) {
    RunReport report;
    InputOutcome bank;
    bank.path = "banks/lead.fxb";
    bank.status = InputStatus::Converted;
    for (int p = 1; p <= 5; ++p) {
        ProgramOutcome program;
        program.number = p;
        program.file = "out/P" + std::to_string(p) + ".repatch";
        program.state = PatchState::Failed;
        program.error = "cannot create file: Permission denied";
        bank.programs.push_back(program);
    }
    InputOutcome notes;
    notes.path = "banks/notes.fxb";
    notes.reason = "not a VST bank or program file";
    report.inputs = {bank, notes};

    EXPECT_EQ(ConverterModel::finishMessage(report, "out"),
              "Finished Converting\n\n0 patches written to out\n\n1 bank refused\n5 files not written\n\n"
              "P1.repatch: cannot create file: Permission denied\n"
              "P2.repatch: cannot create file: Permission denied\n"
              "P3.repatch: cannot create file: Permission denied\n"
              "notes.fxb: not a VST bank or program file\n"
              "2 more: cannot create file: Permission denied");
}

TEST(DroppedFiles, OneBankIsChosenAsIfPickedInTheDialog) {
    test_support::ScratchFolder scratch;
    const std::string bank = utf8FromPath(folderWith(scratch, kUnicodeFolder,
                                                     {"\xD0\x91"
                                                      "as.fxb"}) /
                                          pathFromUtf8("\xD0\x91"
                                                       "as.fxb"));
    FakePlatformServices services;
    ConversionJob job = initialJob();
    ChosenArchives archives;
    takeDroppedFiles(job, archives, services, {bank}, false);
    EXPECT_EQ(job.sourceCount, 1);
    EXPECT_EQ(std::string(job.sourcePaths[0].data()), bank);
    EXPECT_EQ(std::string(job.sourceNames[0].data()), bank);
    EXPECT_EQ(std::string(job.filesText.data()), bank);
    EXPECT_EQ(std::string(job.bankFolder.data()), directoryPart(bank));
    EXPECT_TRUE(services.messages.empty());
    EXPECT_TRUE(services.fileDialogs.empty());
}

// A dropped folder stands for its banks and programs at every depth, in the
// natural order of their paths, as qvxconvert -r takes it; its other files
// are counted.
TEST(DroppedFiles, AFoldersBanksAndProgramsAtEveryDepthComeAsTheCommandLineTakesThem) {
    test_support::ScratchFolder scratch;
    const std::filesystem::path folder =
        folderWith(scratch, kUnicodeFolder, {"b.fxb", "a.FXB", "C.fxb", "\xE9\x9F\xB3.fxb", "p.fxp", "notes.txt"});
    std::filesystem::create_directories(folder / "sub.fxb" / "bank 10");  // a folder named like a bank
    std::ofstream(folder / "sub.fxb" / "deep.fxb") << "bank";
    std::ofstream(folder / "sub.fxb" / "bank 10" / "x.fxp") << "program";
    std::filesystem::create_directories(folder / "sub.fxb" / "bank 9");
    std::ofstream(folder / "sub.fxb" / "bank 9" / "y.FXP") << "program";
    std::ofstream(folder / "sub.fxb" / "bank 9" / "cover.png") << "picture";
    std::ofstream(folder / "sub.fxb" / "bank 9" / "more.zip") << "a pack";
    FakePlatformServices services;
    ConversionJob job = initialJob();
    ChosenArchives archives;
    takeDroppedFiles(job, archives, services, {utf8FromPath(folder)}, false);

    const std::vector<std::string> expected = {"a.FXB",
                                               "b.fxb",
                                               "C.fxb",
                                               "p.fxp",
                                               "sub.fxb/bank 9/y.FXP",
                                               "sub.fxb/bank 10/x.fxp",
                                               "sub.fxb/deep.fxb",
                                               "\xE9\x9F\xB3.fxb"};
    ASSERT_EQ(job.sourceCount, static_cast<std::int32_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::filesystem::path path = folder / pathFromUtf8(expected[i]).make_preferred();
        EXPECT_EQ(std::string(job.sourcePaths[i].data()), utf8FromPath(path));
        EXPECT_EQ(std::string(job.sourceNames[i].data()), utf8FromPath(path.filename()));
    }
    std::vector<std::string> scanned;
    for (const auto& file : scanFolder(folder, true).files) scanned.push_back(utf8FromPath(file));
    ASSERT_EQ(scanned.size(), expected.size());
    for (std::size_t i = 0; i < scanned.size(); ++i) EXPECT_EQ(std::string(job.sourcePaths[i].data()), scanned[i]);
    EXPECT_EQ(std::string(job.bankFolder.data()), utf8FromPath(folder));
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0],
              "Only banks and programs (*.fxb, *.fxp) are converted, also those in folders and zip archives. Left "
              "out:\n\n" +
                  utf8FromPath(pathFromUtf8(kUnicodeFolder + "/sub.fxb/bank 9/more.zip").make_preferred()) +
                  " (a zip archive inside a folder, which is not opened: drop the zip "
                  "itself)\n\n2 other files were left out (read-me texts, pictures and the like): only banks and "
                  "programs are converted.");
}

TEST(DroppedFiles, OtherFilesAreLeftOutAndSaidSo) {
    test_support::ScratchFolder scratch;
    const std::filesystem::path folder = folderWith(scratch, "in", {"a.fxb", "b.fxb", "notes.txt", "p.fxp"});
    const std::filesystem::path empty = folderWith(scratch, "empty", {});
    FakePlatformServices services;
    ConversionJob job = initialJob();
    ChosenArchives archives;
    takeDroppedFiles(job, archives, services,
                     {utf8FromPath(folder / "notes.txt"), utf8FromPath(folder / "b.fxb"), utf8FromPath(empty),
                      utf8FromPath(folder / "a.fxb"), utf8FromPath(folder / "p.fxp")},
                     false);
    EXPECT_EQ(job.sourceCount, 3);
    EXPECT_EQ(std::string(job.filesText.data()), "b.fxb, a.fxb, p.fxp");  // in the order they were dropped
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0],
              "Only banks and programs (*.fxb, *.fxp) are converted, also those in folders and zip archives. Left "
              "out:\n\nnotes.txt\nempty (no banks (.fxb) or programs (.fxp) in this folder)");
    EXPECT_EQ(services.messageFlags[0], 0x30u);

    // Nothing but other files: the earlier choice stands.
    takeDroppedFiles(job, archives, services, {utf8FromPath(folder / "notes.txt")}, false);
    EXPECT_EQ(job.sourceCount, 3);
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[1],
              "Nothing was chosen: no banks or programs (*.fxb, *.fxp) were dropped, nor any in the dropped folders "
              "and zip archives.\n\nnotes.txt");
}

// A pack as a zip: its banks and program files at every depth, in the order
// qvxconvert takes them, as paths into the archive; the archive inside it
// and a damaged archive are named as left out.
TEST(DroppedFiles, AnArchiveStandsForTheBanksInside) {
    test_support::ScratchFolder scratch;
    const std::vector<std::uint8_t> bank = {'b', 'a', 'n', 'k'};
    const std::filesystem::path pack =
        scratch.write("Pack.zip", test_support::ZipBuilder()
                                      .add("Leads/bank 10.fxb", bank)
                                      .add("Leads/bank 2.fxb", bank)
                                      .add("a.fxp", bank)
                                      .add("READ ME.txt", bank)
                                      .add("Art/cover.png", bank)
                                      .add("../Leads/up.fxb", bank)
                                      .add("inner.zip", test_support::ZipBuilder().add("x.fxb", bank).bytes())
                                      .bytes());
    const std::filesystem::path broken = scratch.write("broken.zip", bank);
    const std::filesystem::path empty =
        scratch.write("empty.zip", test_support::ZipBuilder().add("READ ME.txt", bank).bytes());
    const std::filesystem::path loose = scratch.write("loose.fxb", bank);
    FakePlatformServices services;
    ConversionJob job = initialJob();
    ChosenArchives archives;
    takeDroppedFiles(job, archives, services,
                     {utf8FromPath(pack), utf8FromPath(broken), utf8FromPath(empty), utf8FromPath(loose)}, false);

    ASSERT_EQ(job.sourceCount, 4);
    const std::vector<std::string> entries = {"a.fxp", "Leads/bank 2.fxb", "Leads/bank 10.fxb"};
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(std::string(job.sourcePaths[i].data()),
                  utf8FromPath(pack / pathFromUtf8(entries[i]).make_preferred()));
    EXPECT_EQ(std::string(job.sourcePaths[3].data()), utf8FromPath(loose));
    EXPECT_EQ(std::string(job.filesText.data()), "a.fxp, bank 2.fxb, bank 10.fxb, loose.fxb");
    EXPECT_EQ(std::string(job.bankFolder.data()), utf8FromPath(scratch.path()));
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0],
              "Only banks and programs (*.fxb, *.fxp) are converted, also those in folders and zip archives. Left "
              "out:\n\nPack.zip/../Leads/up.fxb (its name would leave the archive (an absolute path, \"..\", a drive "
              "or a backslash))\nPack.zip/inner.zip (an archive inside an archive, which is not opened)\nbroken.zip "
              "(not a zip archive, or a damaged one: its directory cannot be found)\nempty.zip (no banks (.fxb) or "
              "programs (.fxp) in this archive)\n\n2 other files were left out (read-me texts, pictures "
              "and the like): only banks and programs are converted.");
    EXPECT_EQ(archives.size(), 1u);  // the one that gave banks

    // Chosen in the dialog, alone, an archive of one bank is that bank.
    const std::filesystem::path single =
        scratch.write("single.zip", test_support::ZipBuilder().add("s.fxb", bank).bytes());
    services.fileAnswer = oneFile(utf8FromPath(single));
    selectSourceFiles(job, archives, services);
    ASSERT_EQ(job.sourceCount, 1);
    const std::string entry = utf8FromPath(single / "s.fxb");
    EXPECT_EQ(std::string(job.sourcePaths[0].data()), entry);
    EXPECT_EQ(std::string(job.filesText.data()), entry);
    EXPECT_EQ(services.messages.size(), 1u);

    services.fileAnswer = oneFile(utf8FromPath(broken));
    selectSourceFiles(job, archives, services);
    EXPECT_EQ(job.sourceCount, 1);  // the earlier choice stands
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[1],
              "Nothing was chosen: a chosen zip archive could not be read.\nbroken.zip (not a zip "
              "archive, or a damaged one: its directory cannot be found)");
}

TEST(DroppedFiles, OneFolderOntoTheExportRowBecomesTheExportFolder) {
    test_support::ScratchFolder scratch;
    const std::string folder = utf8FromPath(folderWith(scratch, kUnicodeFolder, {"a.fxb"}));
    FakePlatformServices services;
    ConversionJob job = initialJob();
    ChosenArchives archives;
    takeDroppedFiles(job, archives, services, {folder}, true);
    EXPECT_EQ(std::string(job.exportFolder.data()), folder);
    EXPECT_EQ(std::string(job.folderText.data()), folder);
    EXPECT_EQ(job.sourceCount, 0);

    // Elsewhere the same folder gives its banks; onto the export row, two
    // folders or a bank are banks too.
    const std::string other = utf8FromPath(folderWith(scratch, "other", {"b.fxb"}));
    takeDroppedFiles(job, archives, services, {folder, other}, true);
    EXPECT_EQ(std::string(job.filesText.data()), "a.fxb, b.fxb");
    EXPECT_EQ(std::string(job.exportFolder.data()), folder);
    takeDroppedFiles(job, archives, services, {folder}, false);
    EXPECT_EQ(std::string(job.filesText.data()), utf8FromPath(pathFromUtf8(folder) / "a.fxb"));
    EXPECT_TRUE(services.messages.empty());
}

TEST(DroppedFiles, TheDialogsLimitsHold) {
    test_support::ScratchFolder scratch;
    std::vector<std::string> names;
    for (int i = 0; i < 257; ++i) names.push_back("bank " + std::to_string(1000 + i) + ".fxb");
    const std::filesystem::path folder = folderWith(scratch, "many", names);
    FakePlatformServices services;
    ConversionJob job = initialJob();
    ChosenArchives archives;
    takeDroppedFiles(job, archives, services, {utf8FromPath(folder)}, false);
    EXPECT_EQ(job.sourceCount, 256);
    EXPECT_EQ(std::string(job.sourceNames[255].data()), "bank 1255.fxb");
    EXPECT_TRUE(std::string(job.filesText.data()).ends_with("..")) << job.filesText.data();
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0],
              "You chose 257 banks; the converter takes 256 at a time.\n\nThe first 256 are chosen now. After you "
              "convert them, the last one (\"bank 1256.fxb\") is chosen for you: press CONVERT again to convert it "
              "too.");

    const std::string tooLong = "C:\\" + std::string(260, 'x') + ".fxb";
    takeDroppedFiles(job, archives, services, {tooLong}, false);
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_NE(services.messages[1].find("too long"), std::string::npos);
    EXPECT_EQ(job.sourceCount, 256);
}

// A choice of more than 256 banks is converted in parts of 256, each
// Convert taking the next part, into the files one conversion of the whole
// choice writes: a name of an earlier part is not taken again.
TEST(ChoiceInParts, EachConvertTakesTheNextPartIntoTheFilesOfOneConversion) {
    test_support::ScratchFolder scratch;
    std::filesystem::create_directories(scratch / "programs");
    const std::vector<std::uint8_t> program = encodeProgramFile(test_support::currentImage("Init"), 0x51565842);
    for (int i = 1; i <= 300; ++i) scratch.write("programs/p " + std::to_string(i) + ".fxp", program);
    const std::filesystem::path folder = scratch / "programs";
    FakePlatformServices services;
    ConverterModel model(services);
    copyBounded(model.job().exportFolder, utf8FromPath(scratch.path() / "out").c_str());
    model.takeDroppedFiles({utf8FromPath(folder)}, false);
    ASSERT_EQ(model.job().sourceCount, 256);
    EXPECT_EQ(std::string(model.job().sourceNames[255].data()), "p 256.fxp");

    model.runConversion();
    ASSERT_EQ(services.messages.size(), 3u);
    EXPECT_EQ(services.messages[2], "Finished Converting\n\n256 patches written to " +
                                        utf8FromPath(scratch.path() / "out") +
                                        "\n\nBanks 257 to 300 of the 300 you chose (from \"p 257.fxp\" on) are "
                                        "chosen now: press CONVERT to convert them.");
    ASSERT_EQ(model.job().sourceCount, 44);
    EXPECT_EQ(std::string(model.job().sourcePaths[0].data()), utf8FromPath(folder / "p 257.fxp"));
    EXPECT_TRUE(std::string(model.job().filesText.data()).starts_with("p 257.fxp, p 258.fxp"))
        << model.job().filesText.data();

    model.runConversion();
    ASSERT_EQ(services.messages.size(), 5u);
    EXPECT_EQ(services.messages[4], "Finished Converting\n\n44 patches written to " +
                                        utf8FromPath(scratch.path() / "out") +
                                        "\n\nThat was the last part of the 300 banks you chose.");
    EXPECT_EQ(model.job().sourceCount, 44);

    RunOptions whole;
    whole.exportFolder = scratch.path() / "whole";
    whole.productId = QVX_DEVICE_PRODUCT_ID;
    ASSERT_TRUE(runConversion(scanFolder(folder, true).files, whole).complete());
    EXPECT_EQ(test_support::folderContents(scratch.path() / "out"), test_support::folderContents(whole.exportFolder));
    EXPECT_EQ(test_support::filesIn(whole.exportFolder).size(), 300u);
}

// The module's folder, named in four scripts, with the help page beside the
// module when withPage.
std::string moduleFolderIn(const test_support::ScratchFolder& scratch, bool withPage) {
    const std::filesystem::path folder =
        scratch.path() / pathFromUtf8("Plug-ins J\xC3\xB6rg \xD0\x94\xD0\xBC \xE9\x9F\xB3 \xF0\x9F\x8E\xB9");
    std::filesystem::create_directories(folder);
    if (withPage) std::ofstream(folder / pathFromUtf8(kHelpPageName)) << "<!DOCTYPE html>";
    return utf8FromPath(folder);
}

TEST(HelpCommand, TheSettingsDocumentComesFirst) {
    test_support::ScratchFolder scratch;
    FakePlatformServices services;
    services.moduleFolderAnswer = moduleFolderIn(scratch, true);
    const auto document = scratch.write("help.pdf", {'%', 'P', 'D', 'F'});
    services.converterSettings["Help"] = utf8FromPath(document);
    openHelpDocument(services);
    EXPECT_EQ(services.openedDocuments, std::vector<std::string>{utf8FromPath(document)});
    EXPECT_TRUE(services.messages.empty());
}

TEST(HelpCommand, WithoutAReadableSettingThePageBesideTheModuleOpens) {
    test_support::ScratchFolder scratch;
    FakePlatformServices services;
    services.moduleFolderAnswer = moduleFolderIn(scratch, true);
    const std::string page = utf8FromPath(pathFromUtf8(services.moduleFolderAnswer) / kHelpPageName);
    for (const char* setting : {"", "/no/such/help.pdf"}) {
        if (*setting) services.converterSettings["Help"] = setting;
        openHelpDocument(services);
    }
    EXPECT_EQ(services.openedDocuments, (std::vector<std::string>{page, page}));
    EXPECT_TRUE(services.messages.empty());
}

TEST(HelpCommand, WithoutEitherAMessageTellsTheVersionAndHowToUseTheEditor) {
    test_support::ScratchFolder scratch;
    for (const bool moduleKnown : {true, false}) {
        FakePlatformServices services;
        if (moduleKnown) services.moduleFolderAnswer = moduleFolderIn(scratch, false);
        services.converterSettings["Help"] = "/no/such/help.pdf";
        openHelpDocument(services);
        EXPECT_TRUE(services.openedDocuments.empty());
        ASSERT_EQ(services.messages.size(), 1u);
        EXPECT_EQ(services.messageFlags[0], 0x40u);  // OK, information icon
        const std::string& text = services.messages[0];
        EXPECT_EQ(text.rfind("QVX Repatch Converter " QVX_VERSION "\n\n", 0), 0u) << text;
        for (const char* step : {"\n1. SET ORIGINAL FILES", "\n2. SET EXPORT FOLDER", "\n3. CONVERT", "\n4. "})
            EXPECT_NE(text.find(step), std::string::npos) << step;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
    }
}

}  // namespace
}  // namespace qvx

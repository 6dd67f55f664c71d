#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "editor/folder_selection.h"
#include "editor/help_command.h"
#include "editor/source_selection.h"
#include "support/bounded_copy.h"
#include "tests/plugin/fake_platform_services.h"
#include "tests/test_support.h"

namespace qvx {
namespace {

using testing::FakePlatformServices;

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
    copyBounded(job.bankFolder, "D:\\Start");
    selectSourceFiles(job, services);

    ASSERT_EQ(services.fileDialogs.size(), 1u);
    const auto& call = services.fileDialogs[0];
    EXPECT_EQ(call.title, "Select Files");
    EXPECT_EQ(call.initialFolder, "D:\\Start");
    EXPECT_EQ(call.filter, "*.fxb");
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
        selectSourceFiles(job, services);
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
    selectSourceFiles(job, services);
    services.fileAnswer.reset();
    selectSourceFiles(job, services);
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
    selectSourceFiles(job, services);
    EXPECT_EQ(job.sourceCount, 256);
    EXPECT_STREQ(job.sourcePaths[255].data(), "C:\\B\\255.fxb");
    const std::string summary = job.filesText.data();
    EXPECT_TRUE(summary.starts_with("0.fxb, 1.fxb, ")) << summary;
    EXPECT_TRUE(summary.ends_with("..")) << summary;
}

TEST(SourceSelection, PathsTooLongForTheJobAreRefused) {
    FakePlatformServices services;
    services.fileAnswer = severalFiles("C:\\Banks", {"a.fxb"});
    ConversionJob job = initialJob();
    selectSourceFiles(job, services);

    services.fileAnswer = severalFiles("C:\\" + std::string(250, 'd'), {"long-name.fxb"});
    selectSourceFiles(job, services);
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_NE(services.messages[0].find("too long"), std::string::npos);
    EXPECT_EQ(job.sourceCount, 1);  // the earlier choice stands
    EXPECT_STREQ(job.sourcePaths[0].data(), "C:\\Banks\\a.fxb");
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

TEST(HelpCommand, OpensOnlyADocumentThatExists) {
    FakePlatformServices services;
    openHelpDocument(services);  // no setting
    services.converterSettings["Help"] = "/no/such/help.pdf";
    openHelpDocument(services);
    EXPECT_TRUE(services.openedDocuments.empty());

    testing::ScratchFolder folder;
    const auto document = folder.write("help.pdf", {'%', 'P', 'D', 'F'});
    services.converterSettings["Help"] = document.string();
    openHelpDocument(services);
    EXPECT_EQ(services.openedDocuments, std::vector<std::string>{document.string()});
    EXPECT_TRUE(services.messages.empty());
}

}  // namespace
}  // namespace qvx

// A Mac's metadata dropped onto the editor: the AppleDouble files beside the
// banks of a stick, in a zip and dropped with the banks are left out as the
// core leaves them out, and counted with the other files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/dropped_files.h"
#include "support/bounded_copy.h"
#include "support/utf8_text.h"
#include "tests/plugin/fake_platform_services.h"
#include "tests/support/zip_builder.h"
#include "tests/test_support.h"

namespace qvx {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes appleDouble() {
    const std::string head = std::string("\x00\x05\x16\x07\x00\x02\x00\x00", 8) + "Mac OS X        ";
    Bytes bytes(head.begin(), head.end());
    bytes.resize(4096);
    return bytes;
}

TEST(DroppedMacMetadata, IsLeftOutFromFoldersAndZipsAndNamedAlone) {
    test_support::ScratchFolder scratch;
    const Bytes bank = {'b', 'a', 'n', 'k'};
    std::filesystem::create_directories(scratch / "stick");
    scratch.write("stick/Acid.fxb", bank);
    scratch.write("stick/._Acid.fxb", appleDouble());
    const std::filesystem::path zip = scratch.write("pack.zip", test_support::ZipBuilder()
                                                                    .add("Pack/Bass.fxb", bank)
                                                                    .add("__MACOSX/Pack/._Bass.fxb", appleDouble())
                                                                    .add("Pack/._inner.zip", appleDouble())
                                                                    .bytes());
    test_support::FakePlatformServices services;
    ConversionJob job;
    ChosenArchives archives;
    copyBounded(job.exportFolder, "c:\\");
    takeDroppedFiles(job, archives, services, {utf8FromPath(scratch / "stick"), utf8FromPath(zip)}, false);
    EXPECT_EQ(job.sourceCount, 2);
    EXPECT_EQ(std::string(job.filesText.data()), "Acid.fxb, Bass.fxb");
    // Counted with the other files; the AppleDouble file of a zip inside is
    // no zip to name.
    ASSERT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.messages[0],
              "Only banks and programs (*.fxb, *.fxp) are converted, also those in folders and zip archives. Left "
              "out:\n\n3 other files were left out (read-me texts, pictures and the like): only banks and programs "
              "are converted.");

    takeDroppedFiles(job, archives, services,
                     {utf8FromPath(scratch / "stick/._Acid.fxb"), utf8FromPath(scratch / "stick/Acid.fxb")}, false);
    EXPECT_EQ(job.sourceCount, 1);
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[1],
              "Only banks and programs (*.fxb, *.fxp) are converted, also those in folders and zip archives. Left "
              "out:\n\n1 other file was left out (a read-me text, a picture or the like): only banks and programs "
              "are converted.");
}

}  // namespace
}  // namespace qvx

#include "support/mac_metadata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion/archive_inputs.h"
#include "support/source_files.h"
#include "support/utf8_text.h"
#include "tests/support/zip_builder.h"
#include "tests/test_support.h"
#include "tools/demo_bank.h"

namespace qvx {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// An AppleDouble file as a Mac writes it: the signature, the version, "Mac
// OS X", and then its entries.
Bytes appleDouble() {
    const std::string head = std::string("\x00\x05\x16\x07\x00\x02\x00\x00", 8) + "Mac OS X        ";
    Bytes bytes(head.begin(), head.end());
    bytes.resize(4096);
    return bytes;
}

Bytes bank() { return encodeBankFile(demo::demoPrograms(1), 0x51565842); }

// The paths under folder, "/" between their steps.
std::vector<std::string> namesOf(const std::vector<fs::path>& paths, const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::path& path : paths) {
        std::string name = utf8FromPath(path.lexically_relative(folder));
        std::replace(name.begin(), name.end(), '\\', '/');
        names.push_back(std::move(name));
    }
    return names;
}

TEST(MacMetadata, AFolderScanLeavesItOut) {
    const test_support::ScratchFolder scratch;
    fs::create_directories(scratch / "Leads");
    fs::create_directories(scratch / "__MACOSX/Leads");
    scratch.write("Leads/Acid.fxb", bank());
    scratch.write("Leads/._Acid.fxb", appleDouble());
    scratch.write("__MACOSX/Leads/._Acid.fxb", appleDouble());
    // Named so, but a bank: taken.
    scratch.write("._Real.fxb", bank());
    // Too short to be either: taken, to be refused with its reason.
    scratch.write("._short.fxb", {0x00, 0x05});

    const FolderScan recursive = scanFolder(scratch.path(), true);
    EXPECT_EQ(namesOf(recursive.files, scratch.path()),
              (std::vector<std::string>{"._Real.fxb", "._short.fxb", "Leads/Acid.fxb"}));
    std::vector<fs::path> leftOut;
    for (const SkippedFolder& left : recursive.macMetadata) {
        EXPECT_EQ(left.reason, kMacMetadataReason);
        leftOut.push_back(left.path);
    }
    EXPECT_EQ(namesOf(leftOut, scratch.path()),
              (std::vector<std::string>{"__MACOSX/Leads/._Acid.fxb", "Leads/._Acid.fxb"}));
    // Counted with the other files, as a drop's message counts them.
    EXPECT_EQ(recursive.otherFiles.size(), 2u);
    EXPECT_TRUE(recursive.error.empty());
    EXPECT_TRUE(recursive.unreadable.empty());
}

TEST(MacMetadata, AZipLeavesItOutAsTheMacLaysItOut) {
    const Bytes appleDoubleBytes = appleDouble();
    const test_support::ScratchFolder scratch;
    const fs::path zip = scratch.write(
        "pack.zip", test_support::ZipBuilder()
                        .add("Pack/Leads/Acid.fxb", bank())
                        .add("__MACOSX/Pack/Leads/._Acid.fxb", appleDoubleBytes)
                        .add("__MACOSX/Pack/._READ ME.txt", appleDoubleBytes)
                        .add("Pack/Leads/._Acid.fxb", appleDoubleBytes)  // as a stick zipped on Linux has it
                        .add("Pack/._more.zip", appleDoubleBytes)
                        .add("Pack/._Real.fxb", bank())
                        .add("Pack/more.zip", test_support::ZipBuilder().add("x.fxb", bank()).bytes())
                        .bytes());
    const ArchiveListing listing = ListedArchive::list(zip, 2)->listing();
    ASSERT_EQ(listing.refusal, "");
    std::vector<std::string> sources;
    for (const ZipEntry& entry : listing.sources) sources.push_back(entry.name);
    EXPECT_EQ(sources, (std::vector<std::string>{"Pack/._Real.fxb", "Pack/Leads/Acid.fxb"}));
    std::vector<std::string> leftOut;
    for (const LeftOutEntry& entry : listing.leftOut) leftOut.push_back(entry.name + ": " + std::string(entry.reason));
    EXPECT_EQ(leftOut, (std::vector<std::string>{
                           "__MACOSX/Pack/Leads/._Acid.fxb: a Mac's metadata",
                           "__MACOSX/Pack/._READ ME.txt: a Mac's metadata",
                           "Pack/Leads/._Acid.fxb: a Mac's metadata",
                           "Pack/._more.zip: a Mac's metadata",
                           "Pack/more.zip: an archive inside an archive, which is not opened",
                       }));
}

}  // namespace
}  // namespace qvx

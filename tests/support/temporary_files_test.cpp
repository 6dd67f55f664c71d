#include "support/temporary_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/file_output.h"
#include "support/utf8_text.h"
#include "tests/test_support.h"

namespace qvx {
namespace {

TEST(TemporaryFiles, NamesOfTheirOwnForm) {
    const std::string made = utf8FromPath(temporaryName("out/Init 2.repatch"));
    EXPECT_TRUE(made.starts_with(".Init 2.repatch.")) << made;
    EXPECT_TRUE(isTemporaryName(made, ".repatch")) << made;
    EXPECT_NE(utf8FromPath(temporaryName("out/Init 2.repatch")), made);

    for (const char* name :
         {".Init.repatch.2365248483-7931.tmp", ".Velvet Seq 62.repatch.0-0.tmp", "..repatch.1-2.tmp"})
        EXPECT_TRUE(isTemporaryName(name, ".repatch")) << name;
    for (const char* name :
         {"Init.repatch.1-2.tmp", ".Init.repatch.tmp", ".Init.repatch.1.tmp", ".Init.repatch.-2.tmp",
          ".Init.repatch.1-.tmp", ".Init.repatch.1-2-3.tmp", ".Init.repatch.x1-2.tmp", ".Init.repatch.1-2.tmp.bak",
          ".Init.repatch.1-2.TMP", ".Init.fxb.1-2.tmp", ".Init.repatch.12345678901-2.tmp", ".1-2.tmp", ".tmp", ""})
        EXPECT_FALSE(isTemporaryName(name, ".repatch")) << name;
}

TEST(TemporaryFiles, OnlyAbandonedOnesOfTheFormAreRemoved) {
    test_support::ScratchFolder folder;
    const std::vector<std::string> abandoned = {".Init.repatch.12-0.tmp", ".Acid Bass 3.repatch.2365248483-7931.tmp"};
    const std::vector<std::string> others = {"Init.repatch", ".Init.repatch.tmp", "Init.repatch.12-0.tmp",
                                             ".Init.fxb.12-0.tmp", ".Init.repatch.12-0.tmp.bak"};
    for (const std::string& name : abandoned) std::ofstream(folder / name) << "x";
    for (const std::string& name : others) std::ofstream(folder / name) << "x";
    std::filesystem::create_directories(folder / ".Folder.repatch.3-4.tmp");
#ifdef _WIN32
    // Open: the process writing it still runs. (POSIX runs lock theirs,
    // which the command-line tests try.)
    std::ofstream held(folder / ".Held.repatch.5-6.tmp");
#endif

    EXPECT_EQ(removeAbandonedTemporaryFiles(folder.path(), ".repatch"), abandoned.size());
    std::vector<std::string> expected = others;
    expected.push_back(".Folder.repatch.3-4.tmp");
#ifdef _WIN32
    expected.push_back(".Held.repatch.5-6.tmp");
#endif
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(test_support::filesIn(folder.path()), expected);
    EXPECT_EQ(removeAbandonedTemporaryFiles(folder / "missing", ".repatch"), 0u);
}

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A listing taken before another run put a file under a patch's name: the
// write does not take the name for free. It leaves a file with the same
// bytes untouched and replaces one with other bytes whole, and a name that
// is free after all gets the file.
TEST(FileOutput, ANameThatAppearsAfterTheListingIsComparedAndReplaced) {
    test_support::ScratchFolder folder;
    OutputFolder out;
    ASSERT_EQ(out.open(folder.path()), "");
    FolderListing listing;
    ASSERT_EQ(removeAbandonedTemporaryFiles(out, ".repatch", &listing), 0u);
    ASSERT_TRUE(listing.known);
    EXPECT_FALSE(listing.mayHold("Init.repatch"));

    std::ofstream(folder / "Same.repatch") << "these bytes";
    std::ofstream(folder / "Other.repatch") << "another run's bytes";
    const auto sameTime = std::filesystem::last_write_time(folder / "Same.repatch") - std::chrono::hours(1);
    std::filesystem::last_write_time(folder / "Same.repatch", sameTime);

    const FileWriteResult same = writeFileAtomically(out, listing, "Same.repatch", "these bytes");
    EXPECT_EQ(same.error, "");
    EXPECT_TRUE(same.unchanged);
    EXPECT_EQ(std::filesystem::last_write_time(folder / "Same.repatch"), sameTime);

    const FileWriteResult other = writeFileAtomically(out, listing, "Other.repatch", "this run's bytes");
    EXPECT_EQ(other.error, "");
    EXPECT_FALSE(other.unchanged);
    EXPECT_EQ(contentsOf(folder / "Other.repatch"), "this run's bytes");

    const FileWriteResult fresh = writeFileAtomically(out, listing, "Init.repatch", "new bytes");
    EXPECT_EQ(fresh.error, "");
    EXPECT_EQ(contentsOf(folder / "Init.repatch"), "new bytes");
    EXPECT_EQ(test_support::filesIn(folder.path()),
              (std::vector<std::string>{"Init.repatch", "Other.repatch", "Same.repatch"}));
}

#ifndef _WIN32
// A file made under its not-yet-locked name is locked and renamed within
// moments by a live writer: it is left alone while young, and taken as
// abandoned once it is old.
TEST(TemporaryFiles, NotYetLockedOnesAreRemovedOnlyWhenOld) {
    const std::string young = utf8FromPath(notYetLockedName(temporaryName("Init.repatch")));
    const std::string old = utf8FromPath(notYetLockedName(temporaryName("Acid Bass.repatch")));
    EXPECT_TRUE(young.ends_with(".new")) << young;
    EXPECT_TRUE(isNotYetLockedName(young, ".repatch")) << young;
    EXPECT_FALSE(isTemporaryName(young, ".repatch")) << young;
    EXPECT_FALSE(isNotYetLockedName(utf8FromPath(temporaryName("Init.repatch")), ".repatch"));

    test_support::ScratchFolder folder;
    std::ofstream(folder / young) << "x";
    std::ofstream(folder / old) << "x";
    const auto longAgo =
        std::filesystem::last_write_time(folder / old) - std::chrono::seconds(kNotYetLockedAgeSeconds + 60);
    std::filesystem::last_write_time(folder / old, longAgo);

    EXPECT_EQ(removeAbandonedTemporaryFiles(folder.path(), ".repatch"), 1u);
    EXPECT_EQ(test_support::filesIn(folder.path()), std::vector<std::string>{young});
}
#endif

}  // namespace
}  // namespace qvx

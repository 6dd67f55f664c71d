#include "support/temporary_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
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

}  // namespace
}  // namespace qvx

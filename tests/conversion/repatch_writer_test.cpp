#include "conversion/repatch_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "conversion/patch_placement.h"
#include "tests/test_support.h"

namespace qvx {
namespace {

// Splits at CR LF; fails the test on a bare LF or CR.
std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "text does not end with CR LF";
            break;
        }
        const std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "bare line end in: " << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

TEST(RepatchWriter, LaysOutTheWholeFile) {
    PropertySet set;
    set.values[0] = 0.75f;
    set.setText(9, "true");
    set.values[11] = 12;
    const std::vector<std::string> lines = crlfLines(patchText(set, "org.example.Device"));
    ASSERT_EQ(lines.size(), kPatchLineCount);
    const std::vector<std::string> head = {
        R"(<?xml version="1.0"?>)",
        R"(<JukeboxPatch version="1.0" >)",
        "    <DeviceNameInEnglish>",
        "                 QuorvexRE Instrument",
        "    </DeviceNameInEnglish>",
        R"(    <Properties deviceProductID="org.example.Device"  deviceVersion="1.0.4f4" >)",
        R"(        <Object name="custom_properties" >)",
        R"(           <Value property="volume"  type="number" >)",
        "               0.75",
        "           </Value>",
    };
    for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]) << "line " << i + 1;
    EXPECT_EQ(lines[34], R"(           <Value property="osc_on1"  type="boolean" >)");
    EXPECT_EQ(lines[35], "               true");
    EXPECT_EQ(lines[7 + 3 * 11], R"(           <Value property="osc_type1 "  type="number" >)");
    EXPECT_EQ(lines[8 + 3 * 11], "               12");
    EXPECT_EQ(lines[7 + 3 * 641], R"(           <Value property="filter_path"  type="number" >)");
    EXPECT_EQ(lines[1933], "        </Object>");
    EXPECT_EQ(lines[1934], "    </Properties>");
    EXPECT_EQ(lines[1935], "</JukeboxPatch>");
}

TEST(RepatchWriter, KindAloneDecidesBetweenTextAndValue) {
    PropertySet set;
    set.values[10] = 1.0f;       // boolean: its text is written, not its value
    set.setText(12, "ignored");  // number: its value is written
    set.values[12] = 1e-05f;
    const std::vector<std::string> lines = crlfLines(patchText(set, "x"));
    EXPECT_EQ(lines[8 + 3 * 10], "               0");
    EXPECT_EQ(lines[8 + 3 * 12], "               1e-005");
}

TEST(RepatchWriter, WritesWholeFilesLeavesEqualOnesAndReportsFailures) {
    test_support::ScratchFolder folder;
    PropertySet set;
    const auto path = folder / "Init.repatch";
    std::filesystem::create_directories(folder / "taken.repatch");  // a folder stands in the way
    PatchTextBuffer buffer;

    FileWriteResult result = writeRepatchFile(path, buffer.build(set, "x"));
    EXPECT_EQ(result.error, "");
    EXPECT_FALSE(result.unchanged);
    EXPECT_EQ(test_support::readFile(path), patchText(set, "x"));

    // The same text again: the file is not touched, its time stays.
    const auto anHourAgo = std::filesystem::last_write_time(path) - std::chrono::hours(1);
    std::filesystem::last_write_time(path, anHourAgo);
    result = writeRepatchFile(path, buffer.build(set, "x"));
    EXPECT_EQ(result.error, "");
    EXPECT_TRUE(result.unchanged);
    EXPECT_EQ(std::filesystem::last_write_time(path), anHourAgo);

    // Other bytes of the same length, and a longer text: replaced.
    std::string altered = patchText(set, "x");
    altered[altered.size() - 3] = 'X';
    std::ofstream(path, std::ios::binary | std::ios::trunc) << altered;
    std::filesystem::last_write_time(path, anHourAgo);
    result = writeRepatchFile(path, buffer.build(set, "x"));
    EXPECT_FALSE(result.unchanged);
    EXPECT_EQ(test_support::readFile(path), patchText(set, "x"));
    EXPECT_NE(std::filesystem::last_write_time(path), anHourAgo);
    set.values[0] = 0.5f;
    result = writeRepatchFile(path, buffer.build(set, "x"));
    EXPECT_EQ(result.error, "");
    EXPECT_FALSE(result.unchanged);
    EXPECT_EQ(test_support::readFile(path), patchText(set, "x"));

    EXPECT_NE(writeRepatchFile(folder / "taken.repatch", buffer.build(set, "x")).error, "");
    EXPECT_NE(writeRepatchFile(folder / "missing" / "A.repatch", buffer.build(set, "x")).error, "");
    EXPECT_EQ(test_support::filesIn(folder.path()), (std::vector<std::string>{"Init.repatch", "taken.repatch"}));
}

}  // namespace
}  // namespace qvx

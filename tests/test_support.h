#pragma once

// Small helpers shared by the tests: property lookup by name, programs built
// in memory, a comparison of patch texts that names what differs, and a
// scratch folder that removes itself.

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/bank_writer.h"
#include "conversion/property_catalogue.h"
#include "conversion/source_layout.h"
#include "conversion/version_migration.h"

namespace qvx::test_support {

inline std::size_t positionOf(std::string_view name) {
    const auto& catalogue = propertyCatalogue();
    for (std::size_t p = 0; p < kPropertyCount; ++p)
        if (catalogue[p].name == name) return p;
    throw std::invalid_argument("no property " + std::string(name));
}

inline float valueOf(const PropertySet& set, std::string_view name) { return set.values[positionOf(name)]; }
inline std::string textOf(const PropertySet& set, std::string_view name) {
    return std::string(set.text(positionOf(name)));
}

// A current-version program with its layout already converted: the migration
// leaves it alone, so tests see their parameters unchanged.
inline ProgramRecord currentProgram() {
    ProgramRecord program;
    program.params[source::version] = storedVersion(kCurrentProgramVersion);
    program.params[source::layoutFlag] = 1.0f;
    return program;
}

inline ProgramImage currentImage(std::string name) {
    ProgramImage image;
    image.name = std::move(name);
    image.params[source::version] = storedVersion(kCurrentProgramVersion);
    image.params[source::layoutFlag] = 1.0f;
    return image;
}

// Holds a patch text to the expected one. On a difference the message names
// the first line that differs, the property that line belongs to, and both
// lines, so that a wrong table entry points at itself.
inline ::testing::AssertionResult samePatchText(std::string_view actual, std::string_view expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    // The line that starts at `start`, its line end included; none past the end.
    auto lineAt = [](std::string_view text, std::size_t start) -> std::optional<std::string_view> {
        if (start >= text.size()) return std::nullopt;
        const std::size_t end = text.find('\n', start);
        return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end + 1 - start);
    };
    auto shown = [](const std::optional<std::string_view>& line) {
        if (!line) return std::string("the end of the text");
        std::string_view text = *line;
        while (text.ends_with('\n') || text.ends_with('\r')) text.remove_suffix(1);
        return "\"" + std::string(text) + "\"";
    };
    constexpr std::string_view kPropertyStart = "<Value property=\"";
    std::string property = "none (the head of the file)";
    std::size_t start = 0;
    // The texts differ, so a line differs before both end.
    for (std::size_t number = 1;; ++number) {
        const std::optional<std::string_view> actualLine = lineAt(actual, start);
        const std::optional<std::string_view> expectedLine = lineAt(expected, start);
        const std::size_t at = expectedLine ? expectedLine->find(kPropertyStart) : std::string_view::npos;
        if (at != std::string_view::npos) {
            const std::size_t name = at + kPropertyStart.size();
            property = '"' + std::string(expectedLine->substr(name, expectedLine->find('"', name) - name)) + '"';
        }
        if (actualLine != expectedLine)
            return ::testing::AssertionFailure()
                   << "first difference in line " << number << ", property " << property << ": expected "
                   << shown(expectedLine) << ", got " << shown(actualLine);
        start += expectedLine->size();
    }
}

class ScratchFolder {
public:
    ScratchFolder() {
        // Tests run as parallel processes: the name must differ between them.
        static std::random_device entropy;
        path_ = std::filesystem::temp_directory_path() /
                ("qvx-test-" + std::to_string(entropy()) + "-" + std::to_string(entropy()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const std::filesystem::path file = path_ / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every file under folder, by its path relative to it ("Bank/Init.repatch"),
// with its bytes.
inline std::map<std::string, std::string> folderContents(const std::filesystem::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            contents[entry.path().lexically_relative(folder).generic_string()] = readFile(entry.path());
    return contents;
}

}  // namespace qvx::test_support

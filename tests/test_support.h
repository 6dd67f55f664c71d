#pragma once

// Small helpers shared by the tests: property lookup by name, programs built
// in memory, and a scratch folder that removes itself.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/bank_writer.h"
#include "conversion/property_catalogue.h"
#include "conversion/source_layout.h"

namespace qvx::testing {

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
    program.params[source::version] = 0.115f;
    program.params[source::layoutFlag] = 1.0f;
    return program;
}

inline ProgramImage currentImage(std::string name) {
    ProgramImage image;
    image.name = std::move(name);
    image.params[source::version] = 0.115f;
    image.params[source::layoutFlag] = 1.0f;
    return image;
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

}  // namespace qvx::testing

#include "conversion/duplicate_inputs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>

#include "support/file_input.h"

namespace qvx {
namespace {

std::filesystem::path identityOf(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    if (error) resolved = std::filesystem::absolute(path, error);
    return error ? path : resolved;
}

struct FileIdentityHash {
    std::size_t operator()(const FileIdentity& id) const {
        return std::hash<std::uint64_t>{}(id.file * 0x9E3779B97F4A7C15ull ^ id.device);
    }
};

}  // namespace

std::vector<std::size_t> firstPlacesOfInputs(const std::vector<std::filesystem::path>& inputs) {
    std::vector<std::size_t> firstPlaces(inputs.size());
    std::unordered_map<std::filesystem::path::string_type, std::size_t> byPath;
    std::unordered_map<FileIdentity, std::size_t, FileIdentityHash> byFile;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const auto [path, newPath] = byPath.emplace(identityOf(inputs[i]).native(), i);
        std::size_t first = path->second;
        if (newPath) {
            if (const std::optional<FileIdentity> id = fileIdentity(inputs[i]))
                first = byFile.emplace(*id, i).first->second;
        }
        firstPlaces[i] = first;
    }
    return firstPlaces;
}

}  // namespace qvx

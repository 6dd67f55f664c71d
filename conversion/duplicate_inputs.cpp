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

// An entry of an archive file: the file as it was listed, and the name.
struct EntryKey {
    FileIdentity archive;
    std::string name;
    bool operator==(const EntryKey&) const = default;
};

struct EntryKeyHash {
    std::size_t operator()(const EntryKey& key) const {
        return FileIdentityHash{}(key.archive) ^ std::hash<std::string>{}(key.name);
    }
};

}  // namespace

std::vector<std::size_t> firstPlacesOfInputs(const std::vector<RunInput>& inputs) {
    std::vector<std::size_t> firstPlaces(inputs.size());
    std::unordered_map<std::filesystem::path::string_type, std::size_t> byPath;
    std::unordered_map<FileIdentity, std::size_t, FileIdentityHash> byFile;
    std::unordered_map<EntryKey, std::size_t, EntryKeyHash> byEntry;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const RunInput& input = inputs[i];
        if (input.archive) {
            firstPlaces[i] =
                byEntry.emplace(EntryKey{input.archive->stamp().identity, input.entryName()}, i).first->second;
            continue;
        }
        const auto [path, newPath] = byPath.emplace(identityOf(input.path).native(), i);
        std::size_t first = path->second;
        if (newPath) {
            if (const std::optional<FileIdentity> id = fileIdentity(input.path))
                first = byFile.emplace(*id, i).first->second;
        }
        firstPlaces[i] = first;
    }
    return firstPlaces;
}

}  // namespace qvx

#include "support/unique_names.h"

#include <cstring>

#include "support/name_folding.h"

namespace qvx {

namespace {

constexpr std::size_t kNameBlockSize = 1 << 16;
constexpr std::size_t kSuffixSize = sizeof(std::uint32_t);

std::uint32_t nameHash(std::string_view key) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const char c : key) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

std::uint32_t suffixOf(const char* entry) {
    std::uint32_t suffix;
    std::memcpy(&suffix, entry, kSuffixSize);
    return suffix;
}

void setSuffix(char* entry, std::uint32_t suffix) { std::memcpy(entry, &suffix, kSuffixSize); }

}  // namespace

UniqueNames::UniqueNames() = default;
UniqueNames::~UniqueNames() = default;
UniqueNames::UniqueNames(UniqueNames&&) noexcept = default;
UniqueNames& UniqueNames::operator=(UniqueNames&&) noexcept = default;

char* UniqueNames::entryAt(std::uint32_t entry) const {
    const std::size_t at = entry - 1;
    return blocks_[at / kNameBlockSize].get() + at % kNameBlockSize;
}

void UniqueNames::growTable() {
    std::vector<Slot> grown(std::max<std::size_t>(1024, slots_.size() * 2));
    const std::size_t mask = grown.size() - 1;
    for (const Slot& slot : slots_) {
        if (slot.entry == 0) continue;
        std::size_t i = slot.hash & mask;
        while (grown[i].entry != 0) i = (i + 1) & mask;
        grown[i] = slot;
    }
    slots_ = std::move(grown);
}

std::pair<std::uint32_t, bool> UniqueNames::insert(std::string_view key) {
    if ((count_ + 1) * 4 > slots_.size() * 3) growTable();
    const std::uint32_t hash = nameHash(key);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    for (; slots_[i].entry != 0; i = (i + 1) & mask)
        if (slots_[i].hash == hash && std::string_view(entryAt(slots_[i].entry) + kSuffixSize) == key)
            return {slots_[i].entry, false};

    const std::size_t size = kSuffixSize + key.size() + 1;
    if (blocks_.empty() || blockUsed_ + size > kNameBlockSize) {
        blocks_.push_back(std::make_unique<char[]>(std::max(kNameBlockSize, size)));
        blockUsed_ = 0;
    }
    const auto entry = static_cast<std::uint32_t>((blocks_.size() - 1) * kNameBlockSize + blockUsed_ + 1);
    char* data = entryAt(entry);
    setSuffix(data, 2);
    std::memcpy(data + kSuffixSize, key.data(), key.size());
    data[kSuffixSize + key.size()] = '\0';
    blockUsed_ += size;
    slots_[i] = {entry, hash};
    ++count_;
    return {entry, true};
}

std::string UniqueNames::claim(const std::string& name, std::string_view extension) {
    std::string key = foldedName(name);
    key += extension;
    const auto [base, isNew] = insert(key);
    if (isNew) return name;
    for (std::uint32_t suffix = suffixOf(entryAt(base));; ++suffix) {
        std::string candidate = name;
        candidate += ' ';
        candidate += std::to_string(suffix);
        key = foldedName(candidate);
        key += extension;
        if (insert(key).second) {
            setSuffix(entryAt(base), suffix + 1);
            return candidate;
        }
    }
}

}  // namespace qvx

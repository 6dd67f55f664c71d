#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvx {

// Hands out names that no earlier call of this set has handed out: "Init",
// "Init 2", ... Names are compared in their foldedName form, so that two
// names a case-insensitive file system (Windows, macOS) would take for one
// never both go out ("Été" after "été" is "Été 2"); each keeps its bytes.
class UniqueNames {
public:
    UniqueNames();
    ~UniqueNames();
    UniqueNames(UniqueNames&&) noexcept;
    UniqueNames& operator=(UniqueNames&&) noexcept;

    std::string claim(const std::string& name, std::string_view extension);

private:
    // Adds key (a folded name with its extension) unless it is there;
    // gives its entry and whether it is new.
    std::pair<std::uint32_t, bool> insert(std::string_view key);
    char* entryAt(std::uint32_t entry) const;
    void growTable();

    // A flat export folder of a large library holds every name of a run:
    // each costs its own length and about twenty bytes, not a node of a
    // standard set. Entries are laid end to end in blocks that never move:
    // the suffix to try first when the name is claimed again (names are
    // never given back, so the first free suffix only grows, and a name that
    // every bank claims, "Init", costs no more with each bank), then the key
    // with a NUL. An open-addressed table of their positions finds them.
    struct Slot {
        std::uint32_t entry = 0;  // position in the blocks + 1; 0 while free
        std::uint32_t hash = 0;
    };
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockUsed_ = 0;
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

}  // namespace qvx

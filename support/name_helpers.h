#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvx {

inline constexpr std::size_t kNameBufferSize = 256;  // texts hold at most 255 characters

// Program names keep at most 24 characters from 0x20 to 0x7F (DEL
// included), and so do the file names made from them.
inline constexpr std::size_t kStoredNameLength = 24;

// How many leading characters of text that rule keeps: up to the first one
// outside the range, and at most kStoredNameLength.
std::size_t storedNameLength(const char* text);

// The directory of a file path with its trailing separator: the extension is
// cut first, then everything after the last "/" (or else the last "\").
void directoryPart(const char* source, char* destination);
// The same for a path of any length. UTF-8 passes whole: the separators and
// the "." never occur inside a character's bytes.
std::string directoryPart(std::string_view path);

// At most 24 leading characters from 0x20 to 0x7F, with the characters that a
// Windows file name cannot hold replaced (":" by "-", the others by a blank).
void cleanFileName(char* text);

// Removes the leading bytes that are not printable ASCII: blanks and
// controls (up to 0x20) and every byte from 0x80 on. A text made only of such
// bytes is left as it is. After cleanFileName only blanks can lead.
void trimLeadingUnprintable(char* text);

// The file name (without extension) of a program: the stored name cleaned and
// trimmed, "Program NNN" when nothing visible is left, and a Windows device
// name ("CON", "aux.1") made harmless with "_" ("CON_", "aux_.1").
std::string programFileName(std::string_view storedName, int programNumber);

// The subfolder a bank's patches go into, from the bank's file name without
// extension: always one folder inside the export folder, on every system.
// Separators and the characters Windows refuses are replaced as in file names,
// leading blanks are removed as from file names, trailing dots and blanks
// (which Windows drops) too, a device name
// gets "_" ("CON_"), and "Bank" stands for a name with nothing left ("..").
std::string bankFolderName(std::string_view bankStem);

// The order in which file managers show names: runs of digits compare by
// their value ("bank 2" before "bank 10"), ASCII letters ignoring case, and a
// dot before every other character, so that a name comes before its longer
// variants ("bank.fxb" before "bank 2.fxb"). Other bytes compare by value,
// which for UTF-8 is the order of the code points. Names equal under these
// rules ("Bank 01", "bank 1") are ordered by their bytes, so that the order
// is total and the same on every system.
bool naturalLess(std::string_view a, std::string_view b);

// Paths in the same order, one component after another, each compared by
// naturalLess on its UTF-8 form: every system sorts a folder's files alike.
bool naturalPathLess(const std::filesystem::path& a, const std::filesystem::path& b);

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

#pragma once

#include <filesystem>
#include <string_view>

namespace qvx {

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

}  // namespace qvx

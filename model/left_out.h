#pragma once

// What a choice or a drop left out, and how a message says so: each item the
// user gave that is not taken, and each entry refused for its name, by name
// and why; the other files found inside folders and archives (read-me texts,
// pictures) only counted, as a pack holds many.

#include <cstddef>
#include <string>
#include <vector>

namespace qvx {

struct LeftOut {
    std::vector<std::string> named;  // "NAME" or "NAME (why)"
    std::size_t otherFiles = 0;
    bool empty() const { return named.empty() && otherFiles == 0; }
};

// The names, each on a line after a line break, the first few of them and
// then how many more; then, after an empty line, the count of other files.
std::string leftOutText(const LeftOut& leftOut);

}  // namespace qvx

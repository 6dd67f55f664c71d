#pragma once

// qvxconvert itself, apart from how each system starts a program: the
// arguments come as UTF-8 (the program's name first), the results go to
// std::cout and std::cerr as UTF-8, and the exit status comes back.

#include <string>
#include <vector>

namespace qvx::cli {

// errorIsTerminal: stderr shows on a terminal or console, so the progress
// line goes there.
int runCommandLine(const std::vector<std::string>& arguments, bool errorIsTerminal);

}  // namespace qvx::cli

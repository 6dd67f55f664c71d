// qvxconvert's entry point where arguments and output are bytes, UTF-8 by
// convention.

#include <unistd.h>

#include "cli/command_line.h"

int main(int argc, char** argv) { return qvx::cli::runCommandLine({argv, argv + argc}, isatty(STDERR_FILENO) != 0); }

// qvxconvert's entry point where arguments and output are bytes, UTF-8 by
// convention.

#include <unistd.h>

#include "cli/command_line.h"
#include "cli/standard_output.h"
#include "cli/stop_signals.h"

int main(int argc, char** argv) {
    qvx::cli::removeTemporaryFilesWhenStopped();
    qvx::cli::StandardOutput output;
    return output.finish(qvx::cli::runCommandLine({argv, argv + argc}, isatty(STDERR_FILENO) != 0));
}

#pragma once

namespace qvx::cli {

// From the call on, SIGINT, SIGTERM and SIGHUP (on Windows Ctrl+C, Ctrl+Break
// and closing the console) end the command by first removing the temporary
// files it has at that moment, then ending as the signal would have (exit
// status 130, 143 and 129 in a shell). A signal that was ignored when the
// command started stays ignored. To be called before any thread is started.
void removeTemporaryFilesWhenStopped();

}  // namespace qvx::cli

#include "cli/stop_signals.h"

#include <windows.h>

#include "support/temporary_files.h"

namespace qvx::cli {
namespace {

// Called by the console on a thread of its own.
BOOL WINAPI onConsoleStop(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        removeOwnTemporaryFiles();
        // At once, as the console's own handler ends a process: the other
        // threads wait for the removal's locks and must not be waited for.
        TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

void removeTemporaryFilesWhenStopped() { SetConsoleCtrlHandler(onConsoleStop, TRUE); }

}  // namespace qvx::cli

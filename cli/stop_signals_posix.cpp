#include "cli/stop_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <system_error>
#include <thread>

#include "support/temporary_files.h"

namespace qvx::cli {

// The signals are blocked in every thread and taken by one thread that waits
// for them, so that the removal runs as ordinary code, not in a signal
// handler.
void removeTemporaryFilesWhenStopped() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    bool any = false;
    for (const int stop : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(stop, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;  // nohup, "&"
        sigaddset(&stopSignals, stop);
        any = true;
    }
    if (!any) return;
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // inherited by the threads started later
    try {
        std::thread([stopSignals] {
            int stop = 0;
            while (sigwait(&stopSignals, &stop) != 0) {}
            removeOwnTemporaryFiles();
            std::signal(stop, SIG_DFL);
            sigset_t just;
            sigemptyset(&just);
            sigaddset(&just, stop);
            pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
            raise(stop);
            _exit(128 + stop);
        }).detach();
    } catch (const std::system_error&) {
        pthread_sigmask(SIG_UNBLOCK, &stopSignals, nullptr);  // no thread to be had: the signals act as before
    }
}

}  // namespace qvx::cli

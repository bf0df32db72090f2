#include "relam/files/unfinishedfile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "relam/files/signalblock.h"

namespace relam {

namespace {

// Read by the signal handler: `armed` is set only once `folder` and `name` are complete.
volatile std::sig_atomic_t armed = 0;
int folder = -1;
char name[64];

extern "C" void removeAndEnd(int signal) {
    removeUnfinishedFile();
    struct sigaction original {};
    original.sa_handler = SIG_DFL;
    sigemptyset(&original.sa_mask);
    sigaction(signal, &original, nullptr);
    // Blocked while the handler runs, the signal ends the process as soon as it returns.
    raise(signal);
}

}  // namespace

void rememberUnfinishedFile(int dir, const char* file) noexcept {
    armed = 0;
    std::size_t length = std::strlen(file);
    if (length >= sizeof name) return;
    std::memcpy(name, file, length + 1);
    folder = dir;
    armed = 1;
}

void forgetUnfinishedFile() noexcept {
    armed = 0;
}

void removeUnfinishedFile() noexcept {
    if (!armed) return;
    armed = 0;
    unlinkat(folder, name, 0);
}

void removeUnfinishedFileOnSignals() {
    for (int signal : kEndingSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = removeAndEnd;
        sigemptyset(&action.sa_mask);
        for (int other : kEndingSignals) sigaddset(&action.sa_mask, other);
        sigaction(signal, &action, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace relam

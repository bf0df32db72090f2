/*
 * Blocks SIGINT, SIGTERM and SIGHUP while the object lives, then restores the mask saved in
 * `previous`.
 */
#include "relam/files/signalblock.h"

namespace relam {

SignalBlock::SignalBlock() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : kEndingSignals) sigaddset(&ending, signal);
    sigprocmask(SIG_BLOCK, &ending, &previous);
}

SignalBlock::~SignalBlock() {
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace relam

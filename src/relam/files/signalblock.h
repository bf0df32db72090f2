#pragma once

#include <csignal>

namespace relam {

// The signals that end a run and that it cleans up after.
inline constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Holds back the signals that end a run while it lives, so that a file is created, renamed or
// removed together with remembering or forgetting it.
class SignalBlock {
  public:
    SignalBlock();
    ~SignalBlock();
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

  private:
    sigset_t previous;
};

}  // namespace relam

#pragma once

namespace relam {

// The one named temporary file of a result being written, remembered so that a signal that
// ends the run can remove it: a name in a folder open as `folder`, short enough for a static
// buffer. Remembering and forgetting happen with the ending signals blocked (see signalblock.h).
void rememberUnfinishedFile(int folder, const char* name) noexcept;
void forgetUnfinishedFile() noexcept;
// Async-signal-safe: removes the remembered file, if any, and forgets it.
void removeUnfinishedFile() noexcept;

// Makes SIGINT, SIGTERM and SIGHUP remove the remembered file before they end the process as
// they would have (a signal that was ignored stays ignored), and makes a write past the file size
// limit fail as a write error (SIGXFSZ ignored) instead of ending the process.
void removeUnfinishedFileOnSignals();

}  // namespace relam

#pragma once

#include <ostream>

#include "cli/linereader.h"
#include "cli/shellhost.h"

namespace relam::cli {

// Runs the interactive shell over `host`: reads statements and dot-commands from `input` (see
// statementreader.h for how it is split) until `.quit` or the end of the input, hands each
// statement to the host, and runs each command. Results and command output go to `out`; the
// report of a failure (a host's Exception, an unknown or misused command, input that forms no
// statement) goes to `err`, after which the shell goes on with the next statement.
//
// Returns the exit status: 1 when something failed and the input was not interactive, so that
// a script run through the shell fails as a whole; 0 otherwise.
//
// With `echo` (and after `.echo on`), each statement is written before its answer, after the
// prompt, as a transcript shows it.
int runShell(ShellHost& host, LineReader& input, std::ostream& out, std::ostream& err,
             bool echo = false);

// The text `.help` writes: how statements end, every command with what it does, and every
// operator with its aliases and an example.
void writeShellHelp(std::ostream& out);

}  // namespace relam::cli

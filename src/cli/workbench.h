#pragma once

#include <ostream>

#include "cli/commandline.h"
#include "cli/linereader.h"

namespace relam::cli {

// Runs a command line of the workbench forms (-e, -f, -i, INPUT; not the file form, help or
// version): loads the FILEs, evaluates the program or runs the shell over `shellInput`, and
// writes the result to `out` (or to the -o file) in the chosen format, the trace to `err`.
// A failure writes its report to `err` and nothing to `out`. Returns the exit status: 0 on
// success, 1 after a report (for the shell, see runShell).
int runWorkbench(const Invocation& invocation, LineReader* shellInput, std::ostream& out,
                 std::ostream& err);

// Reads the program file `name` ("-": standard input) whole; raises "Can't open file" when it
// cannot be opened or is a folder, "Can't read file" when reading fails, and a report when it
// is longer than kMaxProgramBytes.
std::string readProgramFile(const std::string& name);

constexpr std::size_t kMaxProgramBytes = std::size_t{16} << 20;

}  // namespace relam::cli

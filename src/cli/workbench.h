#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "cli/commandline.h"
#include "cli/linereader.h"

namespace relam::cli {

// Runs a command line of the workbench forms (-e, -f, -i, INPUT; not the file form, help or
// version): loads the FILEs, then evaluates the program, writing its result in the chosen
// format to standard output or the -o file (as the result file is written, see resultfile.h),
// or runs the shell over `shellInput`, writing its results to `out`. Traces and reports go to
// `err`; after a report nothing is written to standard output. Returns the exit status: 0 on
// success, 1 after a report (for the shell, see runShell).
int runWorkbench(const Invocation& invocation, LineReader* shellInput, std::ostream& out,
                 std::ostream& err);

// Reads the program file `name` ("-": standard input) whole; raises "Can't open file" when it
// cannot be opened or is a folder, "Can't read file" when reading fails, and a report when it
// is longer than kMaxProgramBytes.
std::string readProgramFile(const std::string& name);

constexpr std::size_t kMaxProgramBytes = std::size_t{16} << 20;

}  // namespace relam::cli

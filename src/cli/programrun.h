#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "relam/expression/program.h"
#include "relam/files/nulltext.h"
#include "relam/model/database.h"
#include "relam/model/table.h"

namespace relam::cli {

// What a program gave: the value of its last statement, named "result", and whether that
// statement was an assignment (whose value the shell does not show).
struct ProgramOutcome {
    Table result;
    bool endsInAssignment;
    // Warnings of computed values that came out NULL (valuewarnings.h), a line each.
    std::vector<std::string> warnings;
};

// Where a run shows each operator's result (see traceprinter.h), and how many of its rows: no
// trace when `out` is null.
struct Trace {
    std::ostream* out;
    std::size_t rows;
    NullText nullText = NullText();
};

// Evaluates `program` over `db`, tracing each operator's result as `trace` asks. Assignments
// stay in `db` for later programs. Raises the first failing statement's report.
ProgramOutcome runProgram(const Program& program, Database& db, const Trace& trace);

}  // namespace relam::cli

#pragma once

#include <cstddef>
#include <ostream>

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
};

// Where a run shows each operator's result (see traceprinter.h), and how many of its rows: no
// trace when `out` is null.
struct Trace {
    std::ostream* out;
    std::size_t rows;
    NullText nullText = NullText();
};

// Evaluates `program` over `db`, tracing each operator's result as `trace` asks. Assignments
// stay in `db` for later programs. Raises the first failing statement's report. With `basic`,
// the program is evaluated in its basic form (basicform.h).
ProgramOutcome runProgram(const Program& program, Database& db, const Trace& trace,
                          bool basic = false);

}  // namespace relam::cli

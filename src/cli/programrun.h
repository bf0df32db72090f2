#pragma once

#include "relam/expression/program.h"
#include "relam/model/database.h"
#include "relam/model/table.h"

namespace relam::cli {

// What a program gave: the value of its last statement, named "result", and whether that
// statement was an assignment (whose value the shell does not show).
struct ProgramOutcome {
    Table result;
    bool endsInAssignment;
};

// Evaluates `program` over `db`, telling `observer` (when given) each operator's result.
// Assignments stay in `db` for later programs. Raises the first failing statement's report.
ProgramOutcome runProgram(const Program& program, Database& db, EvaluationObserver* observer);

}  // namespace relam::cli

#pragma once

#include <cstddef>
#include <string>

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

// Parses `text` (whose first line is line `firstLine` of where it was typed) and evaluates it
// over `db`, telling `observer` (when given) each operator's result. Assignments stay in `db`
// for later programs. Raises the language's reports: a syntax error before anything is
// evaluated, then the first failing operator's.
ProgramOutcome runProgram(const std::string& text, int firstLine, Database& db,
                          EvaluationObserver* observer);

}  // namespace relam::cli

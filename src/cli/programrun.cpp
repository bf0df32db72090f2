#include "cli/programrun.h"

namespace relam::cli {

ProgramOutcome runProgram(const Program& program, Database& db, EvaluationObserver* observer) {
    bool endsInAssignment =
        !program.statements.empty() && !program.statements.back().assigned.empty();
    Table result = evaluateProgram(program, db, observer);
    result.setName("result");
    return ProgramOutcome{result, endsInAssignment};
}

}  // namespace relam::cli

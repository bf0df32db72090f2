#include "cli/programrun.h"

namespace relam::cli {

ProgramOutcome runProgram(const std::string& text, int firstLine, Database& db,
                          EvaluationObserver* observer) {
    Program program = parseProgram(text, firstLine);
    bool endsInAssignment =
        !program.statements.empty() && !program.statements.back().assigned.empty();
    Table result = evaluateProgram(program, db, observer);
    result.setName("result");
    return ProgramOutcome{result, endsInAssignment};
}

}  // namespace relam::cli

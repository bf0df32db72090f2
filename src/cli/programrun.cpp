#include "cli/programrun.h"

#include <optional>

#include "cli/traceprinter.h"
#include "evaluationrules.h"
#include "relam/expression/basicform.h"
#include "relam/files/explain/explanation.h"

namespace relam::cli {

ProgramOutcome runProgram(const Program& program, Database& db, const Trace& trace, bool basic) {
    bool endsInAssignment =
        !program.statements.empty() && !program.statements.back().assigned.empty();
    std::optional<TracePrinter> printer;
    if (trace.out != nullptr) {
        printer.emplace(*trace.out, trace.rows, trace.nullText);
        // Row counts and rows mean copies under bags: the trace says which it shows.
        if (evaluationRules().bags) *trace.out << kBagsNote << '\n';
        // A lone expression, such as a line of the shell, needs no label.
        printer->labelStatements(
            program.statements.size() > 1 ||
            (!program.statements.empty() && !program.statements.front().assigned.empty()));
    }
    Table result = evaluateProgram(basic ? basicProgram(program, db) : program, db,
                                   printer ? &*printer : nullptr);
    result.setName("result");
    return ProgramOutcome{result, endsInAssignment};
}

}  // namespace relam::cli

#include "cli/programrun.h"

#include <optional>

#include "cli/traceprinter.h"
#include "relam/operators/valuewarnings.h"

namespace relam::cli {

ProgramOutcome runProgram(const Program& program, Database& db, const Trace& trace) {
    bool endsInAssignment =
        !program.statements.empty() && !program.statements.back().assigned.empty();
    std::optional<TracePrinter> printer;
    if (trace.out != nullptr) printer.emplace(*trace.out, trace.rows, trace.nullText);
    // Statement by statement, so that the trace can say which statement each step belongs to;
    // a lone expression, such as a line of the shell, needs no label.
    const bool labelled =
        program.statements.size() > 1 ||
        (!program.statements.empty() && !program.statements.front().assigned.empty());
    Table result("", Attributes());
    ValueWarnings warnings;
    for (std::size_t k = 0; k < program.statements.size(); ++k) {
        if (printer && labelled)
            printer->beginStatement(static_cast<int>(k + 1), program.statements[k].assigned);
        result =
            evaluateProgram(Program{{program.statements[k]}}, db, printer ? &*printer : nullptr);
    }
    result.setName("result");
    return ProgramOutcome{result, endsInAssignment, warnings.take()};
}

}  // namespace relam::cli

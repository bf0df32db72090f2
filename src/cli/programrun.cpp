#include "cli/programrun.h"

#include <optional>

#include "cli/traceprinter.h"

namespace relam::cli {

ProgramOutcome runProgram(const Program& program, Database& db, const Trace& trace) {
    bool endsInAssignment =
        !program.statements.empty() && !program.statements.back().assigned.empty();
    std::optional<TracePrinter> printer;
    if (trace.out != nullptr) printer.emplace(*trace.out, trace.rows, trace.nullText);
    Table result = evaluateProgram(program, db, printer ? &*printer : nullptr);
    result.setName("result");
    return ProgramOutcome{result, endsInAssignment};
}

}  // namespace relam::cli

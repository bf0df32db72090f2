#include "cli/sessionhost.h"

#include <memory>
#include <unordered_set>

#include "cli/displaytext.h"
#include "cli/programrun.h"
#include "cli/tablefiles.h"
#include "cli/traceprinter.h"

namespace relam::cli {

std::string displayHeading(const Table& table) {
    std::string heading;
    appendDisplayText(heading,
                      table.getName() + "(" + table.getAttributes().getAttributesAsString());
    return heading;
}

void SessionHost::evaluate(const std::string& statement, int line, int column, std::ostream& out) {
    // The parser counts columns from the text's start; blanks before a statement that starts
    // within its line make them the columns of the line. A statement far into a long line is
    // parsed as it is, so that a line of many statements costs no more than its length.
    constexpr int kMaxLeadingBlanks = 4096;
    Program program =
        column > 1 && column - 1 <= kMaxLeadingBlanks
            ? parseProgram(std::string(static_cast<std::size_t>(column - 1), ' ') + statement, line)
            : parseProgram(statement, line);
    std::unique_ptr<TracePrinter> printer;
    if (trace) printer = std::make_unique<TracePrinter>(traceOut, traceRows);
    ProgramOutcome outcome = runProgram(program, db, printer.get());
    if (!outcome.endsInAssignment) writeTable(out, outcome.result, format);
}

void SessionHost::listTables(std::ostream& out) {
    std::unordered_set<std::string> listed;
    for (int i = 0; i < db.getTableNumber(); ++i) {
        const std::string& name = db.tableAt(i).getName();
        if (!listed.insert(name).second) continue;
        const Table& table = db.getTableNamed(name);
        int rows = table.getRowNumber();
        out << displayHeading(table) << "  " << rows << (rows == 1 ? " row\n" : " rows\n");
    }
}

void SessionHost::showSchema(const std::string& name, std::ostream& out) {
    out << displayHeading(db.getTableNamed(name)) << '\n';
}

void SessionHost::load(const std::string& file) {
    TableFileOptions options;
    options.dashIsStandardInput = false;
    loadTableFile(file, options, db);
}

}  // namespace relam::cli

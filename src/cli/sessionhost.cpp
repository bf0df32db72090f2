#include "cli/sessionhost.h"

#include <unordered_set>

#include "cli/programrun.h"
#include "relam/files/displaytext.h"
#include "relam/files/tablefiles.h"

namespace relam::cli {

std::string displayHeading(const Table& table) {
    std::string heading;
    appendDisplayText(heading,
                      table.getName() + "(" + table.getAttributes().getAttributesAsString());
    return heading;
}

void SessionHost::evaluate(const std::string& statement, int line, int column, std::ostream& out) {
    Program program = parseProgram(statement, line, column);
    ProgramOutcome outcome =
        runProgram(program, db, Trace{trace ? &traceOut : nullptr, traceRows, nullText});
    if (!outcome.endsInAssignment) writeTable(out, outcome.result, format, nullText);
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
    options.nullText = nullText;
    loadTableFile(file, options, db);
}

}  // namespace relam::cli

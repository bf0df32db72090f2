/*
 * Carries out the shell's statements and dot-commands over the one Database the session shares, so
 * an assignment made by evaluate is visible to later statements and listings. evaluate parses and
 * runs each statement, sends value warnings to the trace stream, and writes a result only when the
 * statement is not an assignment. load and reload record the files they read in `files`, which a
 * later reload with no argument reads again. drop removes one binding of a name, and
 * completionWords offers command keywords, table names and attribute names for Tab.
 */
#include "cli/sessionhost.h"

#include <algorithm>
#include <unordered_set>

#include "cli/programrun.h"
#include "relam/expression/commands.h"
#include "relam/files/displaytext.h"
#include "relam/files/tablefiles.h"

namespace relam::cli {

std::string displayHeading(const Table& table) {
    std::string heading;
    // The whole heading goes through appendDisplayText, so characters in names that are unsafe to
    // show come out in their display form.
    appendDisplayText(heading,
                      table.getName() + "(" + table.getAttributes().getAttributesAsString());
    return heading;
}

void SessionHost::evaluate(const std::string& statement, int line, int column, std::ostream& out) {
    Program program = parseProgram(statement, line, column);
    ProgramOutcome outcome =
        runProgram(program, db, Trace{trace ? &traceOut : nullptr, traceRows, nullText});
    // Warnings go to traceOut even when tracing is off.
    for (const std::string& warning : outcome.warnings) traceOut << warning << '\n';
    // An assignment writes nothing; its table stays in db under the assigned name.
    if (!outcome.endsInAssignment) writeTable(out, outcome.result, format, nullText);
}

void SessionHost::listTables(std::ostream& out) {
    // tableAt can meet one name several times when a later table shadows an earlier one; `listed`
    // keeps the first place, and getTableNamed shows the table that the name finds now.
    std::unordered_set<std::string> listed;
    for (int i = 0; i < db.getTableNumber(); ++i) {
        const std::string& name = db.tableAt(i).getName();
        // A dropped name finds no table.
        if (db.findTable(name) == nullptr || !listed.insert(name).second) continue;
        const Table& table = db.getTableNamed(name);
        int rows = table.getRowNumber();
        // Singular only for exactly one: "1 row", "0 rows".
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
    options.sqliteFiles = sqliteFiles;
    loadTableFile(file, options, db);
    // Each file is recorded once, so reload reads it once.
    if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
}

void SessionHost::drop(const std::string& name, std::ostream& out) {
    // An unknown name is sent through getTableNamed only for its error, before forget is reached.
    if (db.findTable(name) == nullptr) db.getTableNamed(name);  // raises, naming the nearest
    db.forget(name);
    std::string shown;
    appendDisplayText(shown, name);
    // forget removes one binding, so an earlier table of the same name can become visible again.
    if (const Table* earlier = db.findTable(name)) {
        out << "Dropped '" << shown << "': the name finds " << displayHeading(*earlier)
            << " again.\n";
    } else {
        out << "Dropped '" << shown << "'.\n";
    }
}

void SessionHost::reload(const std::string& file, std::ostream& out) {
    // An empty argument reloads every recorded file.
    const std::vector<std::string> wanted = file.empty() ? files : std::vector<std::string>{file};
    if (wanted.empty()) {
        out << "No file is loaded.\n";
        return;
    }
    TableFileOptions options;
    options.dashIsStandardInput = false;
    options.nullText = nullText;
    options.sqliteFiles = sqliteFiles;
    // Every file is read before any table is replaced: a file that fails leaves all as it was.
    Database fresh;
    for (const std::string& name : wanted) loadTableFile(name, options, fresh);
    for (int i = 0; i < fresh.getTableNumber(); ++i) {
        const Table& table = fresh.tableAt(i);
        // Every binding of the name is forgotten, not only the newest, so the reloaded table is
        // the only one the name finds.
        while (db.forget(table.getName())) {
        }
        db.addTable(table);
        out << "Reloaded " << displayHeading(table) << "  " << table.getRowNumber()
            << (table.getRowNumber() == 1 ? " row\n" : " rows\n");
    }
    // Files are recorded only after all of them have loaded and been swapped in, so a failing file
    // is never recorded.
    for (const std::string& name : wanted) {
        if (std::find(files.begin(), files.end(), name) == files.end()) files.push_back(name);
    }
}

std::vector<std::string> SessionHost::completionWords() {
    std::vector<std::string> words;
    for (const Command& command : allCommands()) words.push_back(command.keyword);
    for (const std::string& name : db.tableNames()) {
        words.push_back(name);
        for (const Attribute& entry : db.getTableNamed(name).schema().entries())
            words.push_back(entry.getSecond());
    }
    return words;
}

}  // namespace relam::cli

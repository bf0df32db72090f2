#include "cli/sessionhost.h"

#include <algorithm>
#include <unordered_set>

#include "cli/failurereport.h"
#include "cli/programrun.h"
#include "errors.h"
#include "evaluationrules.h"
#include "relam/expression/commands.h"
#include "relam/files/displaytext.h"
#include "relam/files/tablefiles.h"

namespace relam::cli {

std::string displayHeading(const Table& table) {
    std::string heading;
    appendDisplayText(heading,
                      table.getName() + "(" + table.getAttributes().getAttributesAsString());
    return heading;
}

EvaluationRules SessionHost::sessionRules() const {
    EvaluationRules rules = evaluationRules();
    rules.bags = bags;
    return rules;
}

void SessionHost::switchBags(bool on, std::ostream& out) {
    if (on && basic) throw errors::bagsUnderBasic();
    if (on == bags) {
        out << (on ? "Bags are on already.\n" : "Bags are off already.\n");
        return;
    }
    bags = on;
    if (on) {
        out << "Bags on: tables loaded from now on keep their repeated rows";
        // A file's repeated rows were dropped when it was read as a set.
        out << (files.empty() ? ".\n" : "; .reload reads the files loaded again with theirs.\n");
        return;
    }
    // A set operator given a table that holds repeats would keep some of them: every table
    // held becomes the set of its rows, as reading it again would make it, the ones that an
    // assignment hides too (a .drop brings them back).
    for (int i = 0; i < db.getTableNumber(); ++i) db.tableAt(i).removeRepeats();
    out << "Bags off: every table is a set; the tables held keep each row once.\n";
}

void SessionHost::evaluate(const std::string& statement, int, int, std::ostream& out) {
    ScopedEvaluationRules rules(sessionRules());
    // Positions count from the statement's own start, the text its report shows.
    excerptingFaults(statement, [&] {
        Program program = parseProgram(statement);
        if (WarningSink* warnings = evaluationRules().warnings) warnings->statementBegins();
        ProgramOutcome outcome =
            runProgram(program, db, Trace{trace ? &traceOut : nullptr, traceRows, nullText}, basic);
        if (!outcome.endsInAssignment)
            writeTable(out, outcome.result, format, nullText, csvDelimiter);
    });
}

void SessionHost::listTables(std::ostream& out) {
    std::unordered_set<std::string> listed;
    for (int i = 0; i < db.getTableNumber(); ++i) {
        const std::string& name = db.tableAt(i).getName();
        // A dropped name finds no table.
        if (db.findTable(name) == nullptr || !listed.insert(name).second) continue;
        const Table& table = db.getTableNamed(name);
        int rows = table.getRowNumber();
        out << displayHeading(table) << "  " << rows << (rows == 1 ? " row\n" : " rows\n");
    }
}

void SessionHost::showSchema(const std::string& name, std::ostream& out) {
    out << displayHeading(db.getTableNamed(name)) << '\n';
}

TableFileOptions SessionHost::fileOptions() const {
    TableFileOptions options;
    options.dashIsStandardInput = false;
    options.nullText = nullText;
    options.sqliteFiles = sqliteFiles;
    options.csvDelimiter = csvDelimiter;
    std::ostream& warnings = traceOut;
    options.warn = [&warnings](const std::string& warning) {
        warnings << "relam: warning: " << warning << '\n' << std::flush;
    };
    return options;
}

void SessionHost::load(const std::string& file) {
    ScopedEvaluationRules rules(sessionRules());
    loadTableFile(file, fileOptions(), db);
    if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
}

void SessionHost::drop(const std::string& name, std::ostream& out) {
    if (db.findTable(name) == nullptr) db.getTableNamed(name);  // raises, naming the nearest
    db.forget(name);
    std::string shown;
    appendDisplayText(shown, name);
    if (const Table* earlier = db.findTable(name)) {
        out << "Dropped '" << shown << "': the name finds " << displayHeading(*earlier)
            << " again.\n";
    } else {
        out << "Dropped '" << shown << "'.\n";
    }
}

void SessionHost::reload(const std::string& file, std::ostream& out) {
    const std::vector<std::string> wanted = file.empty() ? files : std::vector<std::string>{file};
    if (wanted.empty()) {
        out << "No file is loaded.\n";
        return;
    }
    // Every file is read before any table is replaced: a file that fails leaves all as it was.
    ScopedEvaluationRules rules(sessionRules());
    Database fresh;
    for (const std::string& name : wanted) loadTableFile(name, fileOptions(), fresh);
    for (int i = 0; i < fresh.getTableNumber(); ++i) {
        const Table& table = fresh.tableAt(i);
        while (db.forget(table.getName())) {
        }
        db.addTable(table);
        out << "Reloaded " << displayHeading(table) << "  " << table.getRowNumber()
            << (table.getRowNumber() == 1 ? " row\n" : " rows\n");
    }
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

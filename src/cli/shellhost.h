#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "relam/files/outputformat.h"

namespace relam::cli {

// What the shell asks of the system behind it: the tables of the session, the evaluation of a
// statement, and the settings the commands change. Every member raises an Exception for a
// failure the user should see; the shell prints its report and goes on, so a member that
// raises must leave the session as it was before the call.
class ShellHost {
  public:
    virtual ~ShellHost() = default;

    // Evaluates one statement (without its `;`). An assignment keeps its table for the
    // statements after it and writes nothing; an expression writes its result to `out` in the
    // current format, preceded on standard error by its trace while tracing is on. `line` and
    // `column` say where the statement's text starts in the shell's input (the text's own later
    // lines follow on line + 1, ...); a host may report places in the statement's own text
    // instead, counted from its start, as the session host does.
    virtual void evaluate(const std::string& statement, int line, int column,
                          std::ostream& out) = 0;
    // Writes every table of the session to `out`: its name, schema and row count.
    virtual void listTables(std::ostream& out) = 0;
    // Writes the schema of the table called `name` to `out`; raises when there is none.
    virtual void showSchema(const std::string& name, std::ostream& out) = 0;
    // Adds the tables of `file` to the session (a relam input file, or a CSV file when its name
    // ends in `.csv`).
    virtual void load(const std::string& file) = 0;
    // Makes `name` find the table it found before (the loaded table an assignment hid) or none,
    // and writes what it did to `out`; raises when `name` finds no table.
    virtual void drop(const std::string& name, std::ostream& out) = 0;
    // Reads again `file`, or every file loaded when it is empty, and replaces the tables of the
    // same names (and any assignment to them) by what it holds now; writes what it did to `out`.
    virtual void reload(const std::string& file, std::ostream& out) = 0;
    // The words Tab completes: keywords, the names of the tables and of their attributes.
    virtual std::vector<std::string> completionWords() = 0;
    // The format of the results of later expressions.
    virtual void setFormat(OutputFormat format) = 0;
    // Whether later expressions trace each operator's result.
    virtual void setTrace(bool on) = 0;
    // Whether tables are bags (rows keep their repeats, as in SQL) from now on; writes to `out`
    // what changed for the tables the session holds.
    virtual void switchBags(bool on, std::ostream& out) = 0;
};

}  // namespace relam::cli

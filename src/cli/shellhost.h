#pragma once

#include <ostream>
#include <string>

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
    // `column` say where the statement's text starts in the shell's input, so that a report
    // can name the place of a fault in it; the text's own later lines follow on line + 1, ...
    virtual void evaluate(const std::string& statement, int line, int column,
                          std::ostream& out) = 0;
    // Writes every table of the session to `out`: its name, schema and row count.
    virtual void listTables(std::ostream& out) = 0;
    // Writes the schema of the table called `name` to `out`; raises when there is none.
    virtual void showSchema(const std::string& name, std::ostream& out) = 0;
    // Adds the tables of `file` to the session (a relam input file, or a CSV file when its name
    // ends in `.csv`).
    virtual void load(const std::string& file) = 0;
    // The format of the results of later expressions.
    virtual void setFormat(OutputFormat format) = 0;
    // Whether later expressions trace each operator's result.
    virtual void setTrace(bool on) = 0;
};

}  // namespace relam::cli

#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/shellhost.h"
#include "evaluationrules.h"
#include "relam/files/nulltext.h"
#include "relam/files/outputformat.h"
#include "relam/files/tablefiles.h"
#include "relam/model/database.h"

namespace relam::cli {

// The shell's host over a database that holds the session's tables: the FILEs loaded at the
// start, the files of `.load`, and the tables of assignments, which later statements see.
// Traces go to `traceOut`.
class SessionHost : public ShellHost {
  public:
    SessionHost(Database& db, std::ostream& traceOut, OutputFormat format, bool trace,
                std::size_t traceRows, NullText nullText = NullText())
        : db(db),
          traceOut(traceOut),
          format(format),
          trace(trace),
          traceRows(traceRows),
          nullText(std::move(nullText)) {}

    // A report of a fault in the statement's text counts its lines and columns from the
    // statement's start and shows the line it is in (see failurereport.h).
    void evaluate(const std::string& statement, int line, int column, std::ostream& out) override;
    // One line per table name, in the order the names first came: the table that the name finds
    // as `name(attribute type, ...)`, then its row count.
    void listTables(std::ostream& out) override;
    void showSchema(const std::string& name, std::ostream& out) override;
    // "-" names a file called "-" here: standard input is the shell's own input.
    void load(const std::string& file) override;
    void drop(const std::string& name, std::ostream& out) override;
    void reload(const std::string& file, std::ostream& out) override;
    std::vector<std::string> completionWords() override;
    void setFormat(OutputFormat f) override { format = f; }
    void setTrace(bool on) override { trace = on; }
    // On, tables loaded later keep their repeated rows (the tables loaded before dropped theirs
    // when read: .reload reads them again); off, the tables held lose their repeats.
    void switchBags(bool on, std::ostream& out) override;
    // --bags: the session starts with bags.
    void setBags(bool on) { bags = on; }
    // --basic: statements evaluated in their basic form (basicform.h).
    void setBasic(bool on) { basic = on; }
    // Files among these are read as SQLite databases, whatever their names (--sqlite).
    void setSqliteFiles(std::vector<std::string> names) { sqliteFiles = std::move(names); }
    // The character between the fields of CSV files loaded and of results in CSV.
    void setCsvDelimiter(char delimiter) { csvDelimiter = delimiter; }

  private:
    // How .load and .reload read files; their warnings go where the trace goes.
    TableFileOptions fileOptions() const;
    // The rules in force, with this session's choice of bags or sets.
    EvaluationRules sessionRules() const;

    Database& db;
    std::ostream& traceOut;
    OutputFormat format;
    bool trace;
    bool basic = false;
    bool bags = false;
    std::size_t traceRows;
    NullText nullText;  // --null: NULL's spelling in the files loaded and the results shown
    // The files loaded, in order, for .reload.
    std::vector<std::string> files;
    // --sqlite: the files read as SQLite databases whatever their names.
    std::vector<std::string> sqliteFiles;
    char csvDelimiter = ',';
};

// A table's heading as a result file writes it, `name(attribute type, ...)`, in the safe display
// form.
std::string displayHeading(const Table& table);

}  // namespace relam::cli

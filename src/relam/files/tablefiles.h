#pragma once

#include <functional>
#include <string>
#include <vector>

#include "relam/files/nulltext.h"
#include "relam/model/database.h"

namespace relam {

// How the tables of a FILE are read.
struct TableFileOptions {
    // Standard input, named "-", holds CSV (a table named "stdin") rather than relam's format.
    bool csvStandardInput = false;
    // Show the progress of a long load on standard error when it is a terminal.
    bool showProgress = true;
    // "-" names standard input; false where standard input is taken (the shell's .load), so that
    // "-" is a file of that name.
    bool dashIsStandardInput = true;
    // FILEs read as SQLite databases whatever their names (--sqlite).
    std::vector<std::string> sqliteFiles;
    // NULL's spelling in CSV and relam FILEs (see nulltext.h).
    NullText nullText;
    // The character between the fields of a CSV FILE (--csv-delimiter).
    char csvDelimiter = ',';
    // Told of what reads but likely not as meant (see CsvReading), each warning led by the
    // FILE's name; nothing is told when empty.
    std::function<void(const std::string& warning)> warn;
};

// Adds the tables of `file` to `db`, after those it holds, in the file's order. A name that
// ends in ".csv" (in any letter case) is a CSV file (see csv.h), read as one table named after
// the file's base name without ".csv"; "-" is standard input (see TableFileOptions); any other
// name is a relam input file, whose first two lines (the expression and the line after it) are
// skipped and whose table blocks are read. A name that ends in ".db", ".sqlite" or ".sqlite3",
// or one of options.sqliteFiles, is an SQLite database (see sqlitesource.h): its tables are
// read when a program names them.
//
// Raises "Can't open file" for a file that cannot be opened or is a folder, the CSV reader's and
// the text format's reports for a malformed file, and a report naming the file and the table
// when a table has the name of one `db` already holds. `db` is unchanged when it raises.
void loadTableFile(const std::string& file, const TableFileOptions& options, Database& db);

// Reads the file-form input `file` ("-": standard input) into `db`: adds its table blocks and
// returns its line 1, the program. Raises as loadTableFile does, and the text format's reports.
std::string loadInputFile(const std::string& file, const TableFileOptions& options, Database& db);

// The name of the table a CSV file called `file` becomes: its base name without ".csv" (in any
// letter case) and
// without the blanks (spaces, tabs) at its ends, which no name in a program keeps.
std::string csvTableName(const std::string& file);

}  // namespace relam

#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "relam/files/nulltext.h"
#include "relam/files/outputformat.h"

namespace relam::cli {

// What a command line asks for.
enum class Form {
    // `relam <input> <output>`: the original run, left to the file form's own code.
    File,
    // -e PROGRAM: the program is the text of the option.
    Expression,
    // -f PROGRAM_FILE: the program is the text of a file.
    ProgramFile,
    // -i: the shell.
    Shell,
    // A single INPUT: a file-form input whose line 1 is the program.
    Input,
    Help,
    Version,
    // --check MODEL: an answer (-e or -f) or a folder of answers (--answers) checked against
    // the model answer.
    Check,
};

// What the program forms write: the program's value, or the program in SQL.
enum class Translation {
    None,
    // --sql: a script that creates and fills the input tables the program reads, then the query.
    Script,
    // --sql-query: the query alone, for tables that already live in an engine.
    QueryOnly,
};

// What the program forms write instead of the program's value: a picture of its evaluation.
enum class Picture {
    None,
    Tree,       // --tree: the operator tree as text
    Latex,      // --export latex: the program as LaTeX math
    LatexTree,  // --export latex-tree: the operator tree as a TikZ picture
    Dot,        // --export dot: the operator tree in Graphviz DOT
    Html,       // --export html: a page of the program, its tree and every node's table
};

// What --check is asked to do.
struct CheckRequest {
    // The model answer's program file.
    std::string model;
    // With -e or -f, one answer: the program of -e (true) or the file of -f, in
    // Invocation::input. Otherwise the folder of answers of --answers.
    bool answerIsExpression = false;
    std::string answers;
    // The folders of --check-data, each one more database beside the FILEs'.
    std::vector<std::string> data;
    // --check-time: the time one answer may take, in milliseconds.
    long long milliseconds = 10000;
    // --check-memory: the memory one answer may take, in MiB.
    std::size_t memoryMiB = 1024;
    // --format json: the report of a folder of answers in JSON rather than CSV.
    bool json = false;
};

// A command line of one of the workbench forms, as parsed.
struct Invocation {
    Form form = Form::File;
    // The program of -e; the file of -f; the INPUT.
    std::string input;
    // The FILEs whose tables the program sees, in order; "-" is standard input. For the file
    // form, its arguments as given (the form itself checks that there are two).
    std::vector<std::string> files;
    // Standard input, named "-", holds CSV rather than relam's format.
    bool csvStandardInput = false;
    OutputFormat format = kDefaultOutputFormat;
    // --null: NULL's spelling in the FILEs read and the result written.
    NullText nullText;
    // --csv-delimiter: the character between the fields of CSV FILEs and of a CSV result.
    char csvDelimiter = ',';
    // -o: where the result goes; standard output when empty.
    std::string resultFile;
    bool trace = false;
    std::size_t traceRows = 5;
    Translation translation = Translation::None;
    Picture picture = Picture::None;
    // --ascii: the tree drawn with ASCII characters and keywords.
    bool ascii = false;
    // --basic: derived operators rewritten through the basic ones (basicform.h) and evaluated so.
    bool basic = false;
    // --bags: tables keep their repeated rows and the operators follow SQL's ALL forms
    // (evaluationrules.h).
    bool bags = false;
    CheckRequest check;
    // --sqlite: FILEs read as SQLite databases whatever their names (they are among `files`).
    std::vector<std::string> sqliteFiles;
    // --db: the connection string of a PostgreSQL server whose tables the program sees.
    std::string database;
    // --on-server: the program runs on the server of --db.
    bool onServer = false;
    // --echo: every statement is shown before its answer, and every one that is not an
    // assignment gets its answer (not only the last), as the shell gives them.
    bool echo = false;
    // Warnings on standard error where an answer may not be what was meant (--no-warnings:
    // none).
    bool warnings = true;
};

// A command line that asks for nothing sensible: what is wrong with it, in one sentence.
struct UsageError {
    std::string problem;
};

// The largest --trace-rows: a result's rows are counted in an int.
constexpr std::size_t kMaxTraceRows = 2147483647;

// Reads the arguments after the program name. The file form is chosen, as it always was,
// when there is none or the first does not start with `-` or is `-` itself, whatever follows;
// and by a first argument `--` followed by exactly two names. Otherwise arguments that start
// with `-` are options wherever they stand, up to a `--` after which every argument is a FILE.
std::variant<Invocation, UsageError> parseCommandLine(const std::vector<std::string>& arguments);

// The usage line that the file form has always printed.
extern const char kFileFormUsage[];

// The short usage of the workbench forms, after `problem`, for a command line that is wrong.
void writeUsage(std::ostream& out, const std::string& problem);

// The text of --help: the file form's usage line, then every form and option and two examples.
void writeHelp(std::ostream& out);

}  // namespace relam::cli

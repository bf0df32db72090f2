/*
 * Runs one invocation of the program in the form it asks for: the shell over a given line reader,
 * a check, a program echoed statement by statement, or a program evaluated once with its result
 * written to a file. runWorkbench chooses the path inside runReportingFailures, so any thrown
 * error becomes a report on err and a status. In the program form, the output file is first
 * checked against the inputs. Then tables and program text are loaded into one Database, an
 * optional server source is added, and the program is drawn, translated, run on the server or
 * evaluated locally. Results and translations go through a ResultFile that is committed only after
 * the whole text is written.
 */
#include "cli/workbench.h"

#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/checkrun.h"
#include "cli/failurereport.h"
#include "cli/picturerun.h"
#include "cli/programrun.h"
#include "cli/sessionhost.h"
#include "cli/shell.h"
#include "cli/sourcequery.h"
#include "errors.h"
#include "exception.h"
#include "relam/files/postgressource.h"
#include "relam/files/resultfile.h"
#include "relam/files/tablefiles.h"
#include "relam/sql/sqltranslation.h"

namespace relam::cli {

namespace {

// The signature named as the failing function in readProgramFile's open and read errors.
const char kProgramFileFunction[] = "std::string readProgramFile(const std::string&)";

// Device and inode together identify a file, so two different paths to one file, such as a link
// and its target, compare equal.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Refuses an -o that names a file the run reads: writing the result would replace it, and
// its text would be lost.
void checkResultIsNotAnInput(const Invocation& invocation) {
    struct stat result;
    // A result file that does not exist yet cannot be an input, and only a regular file is
    // compared against the inputs.
    if (invocation.resultFile.empty() || stat(invocation.resultFile.c_str(), &result) != 0) return;
    if (!S_ISREG(result.st_mode)) return;
    std::vector<std::string> inputs = invocation.files;
    // Only in these two forms does input name a file the run reads; in the expression form it is
    // the program text itself.
    if (invocation.form == Form::ProgramFile || invocation.form == Form::Input) {
        inputs.push_back(invocation.input);
    }
    for (const std::string& input : inputs) {
        struct stat read;
        // "-" is standard input, not a named file; an input that cannot be stat'ed is not compared
        // here, and its own load reports it.
        if (input != "-" && stat(input.c_str(), &read) == 0 && sameFile(read, result)) {
            throw errors::resultFileIsInput(invocation.resultFile);
        }
    }
}

void writeResult(const Invocation& invocation, const Table& result) {
    // commit comes only after writeTable returns, so an exception while writing the table never
    // reaches it.
    ResultFile file(invocation.resultFile);
    writeTable(file.stream(), result, invocation.format, invocation.nullText);
    file.commit();
}

// Adds the server of --db, when there is one, as a source of `db`'s tables. A program that runs
// on the server or is only translated needs the tables' attributes, not their rows.
std::shared_ptr<PostgresSource> addServer(const Invocation& invocation, Database& db) {
    if (invocation.database.empty()) return nullptr;
    // For example, --db with a run on the server or a translation gives schemaOnly true; a local
    // evaluation over --db gives false.
    const bool schemaOnly = invocation.onServer || invocation.translation != Translation::None;
    auto server = std::make_shared<PostgresSource>(
        std::make_shared<PostgresConnection>(invocation.database), schemaOnly);
    db.addSource(server);
    return server;
}

void writeTranslation(const Invocation& invocation, const Program& program, Database& db) {
    // Translated in full before the file is planned: a program that cannot be translated
    // leaves no file. Over a server's tables, which may be many and large, the query alone.
    std::string sql;
    if (invocation.translation == Translation::QueryOnly || !invocation.database.empty()) {
        sql = sourceQuery(program, db);
    } else {
        sql = translateToSql(program, db);
    }
    ResultFile file(invocation.resultFile);
    file.stream() << sql;
    file.commit();
}

int runProgramForm(const Invocation& invocation, std::ostream& err) {
    // Runs before any table or program is read, so a clash fails before any work is done.
    checkResultIsNotAnInput(invocation);
    TableFileOptions options;
    options.csvStandardInput = invocation.csvStandardInput;
    options.sqliteFiles = invocation.sqliteFiles;
    options.nullText = invocation.nullText;
    Database db;
    Program program;
    std::string programText;
    // In the input form one file holds both the tables and the program: loadInputFile fills db and
    // returns the program text, which is parsed afterwards.
    if (invocation.form == Form::Input) {
        programText = loadInputFile(invocation.input, options, db);
        program = parseProgram(programText);
    } else {
        // A syntax error is reported before any FILE, which may be large, is read.
        programText = invocation.form == Form::Expression ? invocation.input
                                                          : readProgramFile(invocation.input);
        program = parseProgram(programText);
        for (const std::string& file : invocation.files) loadTableFile(file, options, db);
    }
    // The server is added after the local files. The outputs are tried in order: a picture first,
    // then a translation, then a run on the server; the program is evaluated locally only when
    // none of these is asked for.
    std::shared_ptr<PostgresSource> server = addServer(invocation, db);
    if (invocation.picture != Picture::None)
        return writePicture(invocation, program, programText, db);
    if (invocation.translation != Translation::None) {
        writeTranslation(invocation, program, db);
        return 0;
    }
    if (invocation.onServer) {
        writeResult(invocation, runOnServer(program, db, *server));
        return 0;
    }
    // The trace gets err only with --trace. Warnings are written and flushed before the result, so
    // they still appear if writing the result throws.
    ProgramOutcome outcome = runProgram(
        program, db,
        Trace{invocation.trace ? &err : nullptr, invocation.traceRows, invocation.nullText});
    for (const std::string& warning : outcome.warnings) err << warning << '\n';
    err.flush();
    writeResult(invocation, outcome.result);
    return 0;
}

int runShellOver(const Invocation& invocation, LineReader& input, std::ostream& out,
                 std::ostream& err) {
    Database db;
    SessionHost host(db, err, invocation.format, invocation.trace, invocation.traceRows,
                     invocation.nullText);
    // Set before the loads below, which follow it.
    host.setSqliteFiles(invocation.sqliteFiles);
    for (const std::string& file : invocation.files) host.load(file);
    addServer(invocation, db);
    return runShell(host, input, out, err, invocation.echo);
}

// --echo for a program: its statements run one by one as the shell runs them, each shown with
// its answer or its report; the status is 1 when one failed.
int runProgramEchoing(const Invocation& invocation, std::ostream& out, std::ostream& err) {
    // The program text is not parsed up front. It is fed to the shell as lines from a string
    // stream, so a syntax error is reported with the statement that holds it, after the files are
    // loaded.
    Database db;
    TableFileOptions options;
    options.sqliteFiles = invocation.sqliteFiles;
    options.nullText = invocation.nullText;
    std::string text;
    if (invocation.form == Form::Input) {
        text = loadInputFile(invocation.input, options, db);
    } else {
        text = invocation.form == Form::Expression ? invocation.input
                                                   : readProgramFile(invocation.input);
        for (const std::string& file : invocation.files) loadTableFile(file, options, db);
    }
    addServer(invocation, db);
    std::istringstream program(text);
    StreamLineReader input(program);
    SessionHost host(db, err, invocation.format, invocation.trace, invocation.traceRows,
                     invocation.nullText);
    // echo is passed as true outright, because runWorkbench takes this path only when
    // invocation.echo is set.
    return runShell(host, input, out, err, true);
}

}  // namespace

std::string readProgramFile(const std::string& name) {
    std::ifstream opened;
    std::istream* in = &std::cin;
    // Any name other than "-" must exist and must not be a directory; stat checks this before the
    // stream is opened.
    if (name != "-") {
        struct stat status;
        if (stat(name.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) {
            throw errors::cantOpenFile(kProgramFileFunction, name);
        }
        opened.open(name, std::ios::binary);
        if (!opened.is_open()) throw errors::cantOpenFile(kProgramFileFunction, name);
        in = &opened;
    }
    std::string text;
    // Reads 64 KiB at a time and tests the limit after each block, so the text can exceed
    // kMaxProgramBytes by less than one block before the throw.
    char block[1 << 16];
    while (*in) {
        in->read(block, sizeof block);
        text.append(block, static_cast<std::size_t>(in->gcount()));
        if (text.size() > kMaxProgramBytes)
            throw errors::programFileTooLong(name, kMaxProgramBytes);
    }
    // Only bad counts as a failure: the short last block sets eof and fail, which is how the loop
    // normally ends.
    if (in->bad()) throw errors::cantReadFile(kProgramFileFunction, name);
    return text;
}

int runWorkbench(const Invocation& invocation, LineReader* shellInput, std::ostream& out,
                 std::ostream& err) {
    // The forms are tested in order: shell, check, echo, then the plain program form. shellInput
    // is dereferenced only for the shell form, and failures are reported in the person style.
    return runReportingFailures(
        err,
        [&] {
            if (invocation.form == Form::Shell)
                return runShellOver(invocation, *shellInput, out, err);
            if (invocation.form == Form::Check) return runCheck(invocation, out, err);
            if (invocation.echo) return runProgramEchoing(invocation, out, err);
            return runProgramForm(invocation, err);
        },
        ReportStyle::Person);
}

}  // namespace relam::cli

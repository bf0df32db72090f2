#include "relam/files/tablefiles.h"

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <istream>
#include <memory>

#include "errors.h"
#include "relam/files/csv.h"
#include "relam/files/loadprogress.h"
#include "relam/files/sqlitesource.h"
#include "relam/files/textcursor.h"
#include "relam/files/textformat.h"
#include "relam/operators/parameterlist.h"

namespace relam {

namespace {

const char kLoadFunction[] = "void loadTableFile(const std::string&)";

bool endsWith(const std::string& name, const std::string& suffix) {
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// ".csv" in any letter case: files saved on Windows are often called DATA.CSV.
bool endsWithCsv(const std::string& name) {
    static const char kSuffix[] = ".csv";
    if (name.size() < 4) return false;
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = name[name.size() - 4 + i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kSuffix[i])
            return false;
    }
    return true;
}

bool isSqliteFile(const std::string& file, const TableFileOptions& options) {
    for (const std::string& named : options.sqliteFiles) {
        if (named == file) return true;
    }
    return endsWith(file, ".db") || endsWith(file, ".sqlite") || endsWith(file, ".sqlite3");
}

// Adds the SQLite database `file` as a source of `db`, whose tables are read when named.
void addSqliteFile(const std::string& file, Database& db) {
    auto source = std::make_shared<SqliteSource>(file);
    for (const std::string& name : source->names()) {
        if (db.hasTable(name)) throw errors::tableNameTaken(file, name);
    }
    db.addSource(source);
}

// Opens `file` (standard input when `standardInput`) and hands `read` a stream of it that
// shows the progress of the read, and its size when it is a regular file (else 0).
void readFile(const std::string& file, bool standardInput, const TableFileOptions& options,
              const std::function<void(std::istream&, std::uint64_t size)>& read) {
    std::uint64_t size = 0;
    std::ifstream opened;
    std::streambuf* source = std::cin.rdbuf();
    struct stat status;
    if (standardInput) {
        if (fstat(0, &status) == 0 && S_ISREG(status.st_mode)) {
            size = static_cast<std::uint64_t>(status.st_size);
        }
    } else {
        // A folder opens as a stream that fails at its first read, which would read as empty.
        if (stat(file.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) {
            throw errors::cantOpenFile(kLoadFunction, file);
        }
        opened.open(file, std::ios::binary);
        if (!opened.is_open()) throw errors::cantOpenFile(kLoadFunction, file);
        if (S_ISREG(status.st_mode)) size = static_cast<std::uint64_t>(status.st_size);
        source = opened.rdbuf();
    }
    LoadProgress progress(options.showProgress ? progressTerminal() : nullptr,
                          standardInput ? "standard input" : file, size);
    CountingStreamBuffer counted(*source, progress);
    std::istream in(&counted);
    try {
        read(in, size);
    } catch (const Exception& e) {
        // A person reading the report learns which FILE it is about.
        throw errors::whileReading(e, standardInput ? "standard input" : file);
    }
    if (in.bad()) throw errors::cantReadFile(kLoadFunction, file);
}

}  // namespace

std::string csvTableName(const std::string& file) {
    std::size_t slash = file.rfind('/');
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    if (endsWithCsv(base)) base.resize(base.size() - 4);
    // A program's names lose the blanks at their ends, so " parts .csv" is table "parts".
    return std::string(trimBlanks(base));
}

void loadTableFile(const std::string& file, const TableFileOptions& options, Database& db) {
    bool standardInput = options.dashIsStandardInput && file == "-";
    if (!standardInput && isSqliteFile(file, options)) return addSqliteFile(file, db);
    bool csv = standardInput ? options.csvStandardInput : endsWithCsv(file);
    std::string tableName = standardInput ? "stdin" : csvTableName(file);
    if (csv && tableName.empty()) throw errors::csvFileWithoutName(file);

    Database loaded;
    readFile(file, standardInput, options, [&](std::istream& in, std::uint64_t size) {
        if (csv) {
            CsvReading reading;
            reading.delimiter = options.csvDelimiter;
            if (options.warn) {
                const std::string shown = standardInput ? "standard input" : file;
                reading.warn = [&options, shown](const std::string& warning) {
                    options.warn(shown + ": " + warning);
                };
            }
            loaded.addTable(readCsv(in, tableName, options.nullText, reading));
        } else {
            TextCursor cursor(in);
            cursor.expectBytes(static_cast<std::size_t>(size));
            readInput(cursor, loaded, options.nullText);
        }
    });
    for (int i = 0; i < loaded.getTableNumber(); ++i) {
        const std::string name = loaded.tableAt(i).getName();
        if (db.hasTable(name)) throw errors::tableNameTaken(file, name);
    }
    for (int i = 0; i < loaded.getTableNumber(); ++i) db.addTable(loaded.tableAt(i));
}

std::string loadInputFile(const std::string& file, const TableFileOptions& options, Database& db) {
    std::string program;
    readFile(file, options.dashIsStandardInput && file == "-", options,
             [&](std::istream& in, std::uint64_t size) {
                 TextCursor cursor(in);
                 cursor.expectBytes(static_cast<std::size_t>(size));
                 program = readInput(cursor, db, options.nullText);
             });
    return program;
}

}  // namespace relam

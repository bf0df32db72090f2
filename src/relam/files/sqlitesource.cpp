#include "relam/files/sqlitesource.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <memory>
#include <new>
#include <string_view>
#include <utility>

#include "errors.h"
#include "relam/files/sharedlibrary.h"
#include "relam/files/sourcesql.h"

namespace relam {

namespace {

// The functions of the SQLite library that a source calls, from the library opened on first
// use (see sharedlibrary.h).
struct SqliteLibrary {
    // Only this soname is tried.
    SharedLibrary library{"libsqlite3.so.0"};
    decltype(&sqlite3_bind_text) bind_text = nullptr;
    decltype(&sqlite3_busy_timeout) busy_timeout = nullptr;
    decltype(&sqlite3_close) close = nullptr;
    decltype(&sqlite3_column_bytes) column_bytes = nullptr;
    decltype(&sqlite3_column_text) column_text = nullptr;
    decltype(&sqlite3_column_type) column_type = nullptr;
    decltype(&sqlite3_db_config) db_config = nullptr;
    decltype(&sqlite3_errcode) errcode = nullptr;
    decltype(&sqlite3_errmsg) errmsg = nullptr;
    decltype(&sqlite3_finalize) finalize = nullptr;
    decltype(&sqlite3_open_v2) open_v2 = nullptr;
    decltype(&sqlite3_prepare_v2) prepare_v2 = nullptr;
    decltype(&sqlite3_step) step = nullptr;

    // Each bind that misses records its name in `library`, so the single loaded() check in the
    // constructor covers all thirteen functions before any of them is called.
    SqliteLibrary() {
        library.bind(bind_text, "sqlite3_bind_text");
        library.bind(busy_timeout, "sqlite3_busy_timeout");
        library.bind(close, "sqlite3_close");
        library.bind(column_bytes, "sqlite3_column_bytes");
        library.bind(column_text, "sqlite3_column_text");
        library.bind(column_type, "sqlite3_column_type");
        library.bind(db_config, "sqlite3_db_config");
        library.bind(errcode, "sqlite3_errcode");
        library.bind(errmsg, "sqlite3_errmsg");
        library.bind(finalize, "sqlite3_finalize");
        library.bind(open_v2, "sqlite3_open_v2");
        library.bind(prepare_v2, "sqlite3_prepare_v2");
        library.bind(step, "sqlite3_step");
    }
};

// A function-local static, so the library is opened and bound at the first call only and then kept
// for the process.
const SqliteLibrary& sqlite() {
    static const SqliteLibrary opened;
    return opened;
}

// Lets a unique_ptr finalize each prepared statement on every path, including the throws from
// fail().
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite().finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The tables and views of the file; SQLite's own tables (sqlite_sequence, ...) are tables too.
const char kCatalog[] = "SELECT name FROM sqlite_master WHERE type IN ('table', 'view')";

// An SQL NULL gives a null pointer and is read here as empty text; the length comes from
// column_bytes, so text holding zero bytes is kept whole.
std::string columnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite().column_text(statement, column);
    if (text == nullptr) return std::string();
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<std::size_t>(sqlite().column_bytes(statement, column)));
}

}  // namespace

SqliteSource::SqliteSource(std::string file) : file(std::move(file)) {
    struct stat status;
    // SQLite opens a folder, or a missing file's name, and fails only at the first query.
    if (stat(this->file.c_str(), &status) != 0)
        throw errors::sqliteFileUnreadable(this->file, "no such file");
    if (S_ISDIR(status.st_mode)) throw errors::sqliteFileUnreadable(this->file, "it is a folder");
    // Checked after the file tests, so a missing file or a folder is reported as such even where
    // the library is absent.
    if (!sqlite().library.loaded())
        throw errors::sqliteFileUnreadable(
            this->file, "the SQLite library is not installed (" + sqlite().library.reason() + ")");
    int opened = sqlite().open_v2(this->file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (opened != SQLITE_OK) {
        // A failed open_v2 may still return a handle that holds the message and must be closed; a
        // null handle means none could be allocated.
        std::string reason = db != nullptr ? sqlite().errmsg(db) : "out of memory";
        sqlite().close(db);
        db = nullptr;
        throw errors::sqliteFileUnreadable(this->file, reason);
    }
    // The file may come from anyone: its views may not call functions that act outside it.
    sqlite().db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite().db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // A table locked by another connection is waited on for up to 5000 ms before a step fails.
    sqlite().busy_timeout(db, 5000);
    // A constructor that throws runs no destructor, so the handle is closed here before the error
    // passes on.
    try {
        // Reading the catalog is what tells a file that is not a database.
        names();
    } catch (...) {
        sqlite().close(db);
        throw;
    }
}

SqliteSource::~SqliteSource() {
    sqlite().close(db);
}

void SqliteSource::fail() const {
    // errcode and errmsg describe the most recent call on db, so fail() must come straight after
    // the call that failed.
    if (sqlite().errcode(db) == SQLITE_NOMEM) throw std::bad_alloc();
    throw errors::sqliteFileUnreadable(file, sqlite().errmsg(db));
}

// A step that ends other than in SQLITE_DONE raises rather than returning a partial list.
std::vector<std::string> SqliteSource::names() {
    sqlite3_stmt* raw = nullptr;
    if (sqlite().prepare_v2(db, kCatalog, -1, &raw, nullptr) != SQLITE_OK) fail();
    Statement statement(raw);
    std::vector<std::string> found;
    int step;
    while ((step = sqlite().step(statement.get())) == SQLITE_ROW)
        found.push_back(columnText(statement.get(), 0));
    if (step != SQLITE_DONE) fail();
    return found;
}

std::optional<std::string> SqliteSource::storedName(const std::string& name) {
    const std::string sql =
        std::string(kCatalog) + " AND name = ?1 COLLATE NOCASE ORDER BY name = ?1 DESC LIMIT 1";
    sqlite3_stmt* raw = nullptr;
    if (sqlite().prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) fail();
    Statement statement(raw);
    // SQLITE_TRANSIENT has SQLite copy the bytes at once.
    sqlite().bind_text(statement.get(), 1, name.data(), static_cast<int>(name.size()),
                       SQLITE_TRANSIENT);
    int step = sqlite().step(statement.get());
    // No row means no table or view of that name; a row gives the name as stored, which the SQL
    // must use.
    if (step == SQLITE_DONE) return std::nullopt;
    if (step != SQLITE_ROW) fail();
    return columnText(statement.get(), 0);
}

bool SqliteSource::holds(const std::string& name) {
    return storedName(name).has_value();
}

// Returns nullopt for an unknown name; otherwise the column list, then every row, become a table
// under the requested name rather than the stored one.
std::optional<Table> SqliteSource::load(const std::string& name) {
    std::optional<std::string> stored = storedName(name);
    if (!stored) return std::nullopt;

    std::vector<sources::SourceColumn> columns;
    {
        sqlite3_stmt* raw = nullptr;
        // One row per column, in declared order; its name and type feed schemaOf() and
        // textSelect().
        if (sqlite().prepare_v2(db, "SELECT name, type FROM pragma_table_info(?1)", -1, &raw,
                                nullptr) != SQLITE_OK)
            fail();
        Statement statement(raw);
        sqlite().bind_text(statement.get(), 1, stored->data(), static_cast<int>(stored->size()),
                           SQLITE_TRANSIENT);
        int step;
        while ((step = sqlite().step(statement.get())) == SQLITE_ROW)
            columns.push_back({columnText(statement.get(), 0), columnText(statement.get(), 1)});
        if (step != SQLITE_DONE) fail();
    }
    // A view whose query fails has no columns in table_info: reading it tells why.
    const std::string query =
        sources::textSelect("\"main\"." + sources::quoteIdentifier(*stored), columns);
    sqlite3_stmt* raw = nullptr;
    if (sqlite().prepare_v2(db, query.c_str(), static_cast<int>(query.size()), &raw, nullptr) !=
        SQLITE_OK)
        fail();
    Statement statement(raw);
    // The SQL uses the stored spelling, while the table and the key in `queries` keep the name as
    // it was asked for.
    Table::Loader loader(name, sources::schemaOf(columns));
    std::vector<Data> row(columns.size());
    int step;
    while ((step = sqlite().step(statement.get())) == SQLITE_ROW) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const int column = static_cast<int>(c);
            // An SQL NULL becomes an empty Data rather than a text value.
            if (sqlite().column_type(statement.get(), column) == SQLITE_NULL) {
                row[c] = Data();
                continue;
            }
            const unsigned char* text = sqlite().column_text(statement.get(), column);
            // A value that is not NULL yet has no text is a failed conversion, reported through
            // fail().
            if (text == nullptr) fail();
            row[c] = Data::fromText(std::string_view(
                reinterpret_cast<const char*>(text),
                static_cast<std::size_t>(sqlite().column_bytes(statement.get(), column))));
        }
        loader.append(row);
        row.assign(columns.size(), Data());
    }
    if (step != SQLITE_DONE) fail();
    // Recorded only once every row was read, so textQuery() knows the query only of a table that
    // loaded in full.
    queries[name] = query;
    return loader.finish();
}

// The SELECT that load() used for `name`, or empty text for a name that was never loaded.
std::string SqliteSource::textQuery(const std::string& name) const {
    auto found = queries.find(name);
    return found == queries.end() ? std::string() : found->second;
}

}  // namespace relam

// SQLite files as sources of tables: what a table reads as, when it is read, and the reports.
#include "relam/files/sqlitesource.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "exception.h"
#include "relam/expression/program.h"
#include "relam/files/tablefiles.h"
#include "relam/model/database.h"
#include "relam/sql/sqltranslation.h"
#include "scratchfolder.h"
#include "sqliteshell.h"
#include "tablemaker.h"

namespace relam {
namespace {

// Each test works in a folder that SetUp makes and TearDown removes, so the database files and
// shell output it writes exist only for that test.
class SqliteSourceTest : public ::testing::Test, protected test::ScratchFolder {
  protected:
    void SetUp() override { makeFolder("sqlitesource_"); }
    void TearDown() override { removeFolder(); }

    // A database file made by running `sql`.
    std::string makeDatabase(const std::string& name, const std::string& sql) {
        // The file is created inside the scratch folder, so the removal in TearDown also takes it
        // away.
        const std::string file = path(name);
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions that
        // return void. sqlite3_exec runs every statement of `sql` in one call, and on failure its
        // message is attached to the report.
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error != nullptr ? error : "");
        // sqlite3_free accepts a null pointer, so this is needed only when exec filled in an
        // error.
        sqlite3_free(error);
        // Closing before returning leaves a complete file on disk for the source to open on its
        // own.
        sqlite3_close(db);
        return file;
    }
};

// Values of every storage class, in columns of declared types with and without blanks and of
// none, and the same values in a view.
const char kValues[] =
    "CREATE TABLE t (i INTEGER, r REAL, d DOUBLE PRECISION, v VARCHAR(20), n NUMERIC, x);"
    "INSERT INTO t VALUES (5, 2.5, 1e20, 'it''s', '007', NULL), (-3, 0.1, 1.0, 'été', 1.50, "
    "X'4142'), (NULL, 100, 3, '', 'text', 7);"
    "CREATE VIEW w AS SELECT i, v FROM t WHERE i IS NOT NULL;";

TEST_F(SqliteSourceTest, ReadsDeclaredTypesAndValuesAsTheShellPrintsThem) {
    const std::string file = makeDatabase("values.db", kValues);
    SqliteSource source(file);
    std::optional<Table> t = source.load("t");
    ASSERT_TRUE(t.has_value());
    // A column with no declared type reads as string, and the blank in DOUBLE PRECISION becomes an
    // underscore.
    EXPECT_EQ(test::schemaOf(*t),
              "(i INTEGER, r REAL, d DOUBLE_PRECISION, v VARCHAR(20), n NUMERIC, x string)");
    // What the sqlite3 shell prints for the same rows, NULL shown as <NULL>.
    ASSERT_TRUE(test::sqliteAvailable()) << "the sqlite3 shell is needed (Debian package sqlite3)";
    // -list separates values with `|`, and -nullvalue prints NULL as <NULL>, the same form the
    // loop below builds from the loaded table.
    const std::string command = "sqlite3 -batch -list -nullvalue '<NULL>' '" + file +
                                "' 'SELECT * FROM t' > '" + path("shell.txt") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string read;
    for (int i = 0; i < t->getRowNumber(); ++i) {
        for (int c = 0; c < t->getColumnNumber(); ++c) {
            // Every value that is not text, which here means a NULL, is written as <NULL>.
            const Data& value = t->rowValues(i)[c];
            read += (c > 0 ? "|" : "") +
                    (value.isText() ? std::string(value.textValue()) : std::string("<NULL>"));
        }
        read += "\n";
    }
    EXPECT_EQ(read, readFile(path("shell.txt")));
    // Traced: 1e20 in d shows as 1.0e+20, '007' in the NUMERIC column becomes 7 and 1.50 becomes
    // 1.5, the integer 100 in the REAL column shows as 100.0, and the blob X'4142' reads as the
    // text AB.
    EXPECT_EQ(read,
              "5|2.5|1.0e+20|it's|7|<NULL>\n-3|0.1|1.0|\xc3\xa9t\xc3\xa9|1.5|AB\n"
              "<NULL>|100.0|3.0||text|7\n");

    // Asking for "W" finds the view w, and the loaded table keeps the spelling it was asked for.
    std::optional<Table> w = source.load("W");
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->getName(), "W");
    EXPECT_EQ(test::schemaOf(*w), "(i INTEGER, v VARCHAR(20))");
    EXPECT_EQ(test::rowsOf(*w), (test::Rows{{"5", "it's"}, {"-3", "\xc3\xa9t\xc3\xa9"}}));
    // A name the file does not have gives an empty optional rather than an exception.
    EXPECT_FALSE(source.load("nothere").has_value());
    // A name made of quotes and an OR clause is not found, so it is matched as a whole name and
    // does not widen the lookup.
    EXPECT_FALSE(source.holds("t' OR '1'='1"));
}

TEST_F(SqliteSourceTest, ReadsATableOnlyWhenAProgramNamesItAndNeverWritesTheFile) {
    // `broken` fails when read, so only a program that names it reads it; `T` and `t` differ
    // only in case, and each finds its own.
    const std::string file = makeDatabase(
        "course.db",
        "CREATE TABLE S (sno TEXT, city TEXT); INSERT INTO S VALUES ('S1', 'Paris');"
        "CREATE TABLE other (a); INSERT INTO other VALUES (1);"
        "CREATE TABLE gone (a); CREATE VIEW broken AS SELECT a FROM gone; DROP TABLE gone;");
    const std::string before = readFile(file);
    const std::vector<std::string> filesBefore = listing();
    Database db;
    loadTableFile(file, TableFileOptions(), db);
    // Loading the file only records its tables: the count stays 0 here and even after hasTable
    // answers for "other".
    EXPECT_EQ(db.getTableNumber(), 0);
    EXPECT_TRUE(db.hasTable("other"));
    EXPECT_EQ(db.getTableNumber(), 0);
    // The program's lowercase s finds table S, and only this evaluation reads it, raising the
    // count to 1.
    Table result = evaluateProgram(parseProgram("project[sno](select[city = 'Paris'](s))"), db);
    EXPECT_EQ(test::rowsOf(result), (test::Rows{{"S1"}}));
    EXPECT_EQ(db.getTableNumber(), 1);
    // The broken view fails only when named, and the report carries SQLite's own error text.
    Exception e = test::raised([&] { evaluateProgram(parseProgram("broken"), db); });
    EXPECT_EQ(e.getMessage(),
              "Can't read the SQLite file '" + file + "': no such table: main.gone!");
    // The bytes of the file and the folder's listing are unchanged, so reading left no journal or
    // other file behind.
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(listing(), filesBefore);
}

TEST_F(SqliteSourceTest, ReportsWhatCannotBeRead) {
    writeFile(path("text.db"), "S(a string)\nx\n");
    const std::string valid =
        makeDatabase("valid.sqlite3", "CREATE TABLE S (a); CREATE TABLE T (b);");
    writeFile(path("S.csv"), "a\n1\n");
    // A folder whose name ends in .db gets its own reason rather than the error SQLite would give.
    std::filesystem::create_directory(path("folder.db"));
    struct Case {
        std::vector<std::string> files;
        std::string reason;
    };
    const Case cases[] = {
        {{path("missing.db")},
         "Can't read the SQLite file '" + path("missing.db") + "': no such file!"},
        {{path("folder.db")},
         "Can't read the SQLite file '" + path("folder.db") + "': it is a folder!"},
        {{path("text.db")},
         "Can't read the SQLite file '" + path("text.db") + "': file is not a database!"},
        {{path("S.csv"), valid},
         "Table 'S' of file '" + valid + "' has the name of a table already loaded!"},
        {{valid, path("S.csv")},
         "Table 'S' of file '" + path("S.csv") + "' has the name of a table already loaded!"},
        {{valid, valid},
         "Table 'S' of file '" + valid + "' has the name of a table already loaded!"},
    };
    for (const Case& c : cases) {
        Database db;
        Exception e = test::raised([&] {
            for (const std::string& file : c.files) loadTableFile(file, TableFileOptions(), db);
        });
        EXPECT_EQ(e.getMessage(), c.reason);
    }
}

TEST_F(SqliteSourceTest, AnyNameIsReadAsSqliteWhenSaidSo) {
    const std::string file =
        makeDatabase("course.data", "CREATE TABLE S (a); INSERT INTO S VALUES (1);");
    TableFileOptions options;
    Database plain;
    // Without --sqlite the name says a relam input file, which this is not.
    try {
        loadTableFile(file, options, plain);
    } catch (const Exception&) {
    }
    EXPECT_EQ(plain.findTable("S"), nullptr);
    // Naming the file in sqliteFiles makes it read as SQLite whatever its extension.
    options.sqliteFiles.push_back(file);
    Database db;
    loadTableFile(file, options, db);
    EXPECT_EQ(test::rowsOf(db.getTableNamed("S")), (test::Rows{{"1"}}));
}

// The script of --sql copies the tables it reads, NULL as NULL, not as an empty text.
TEST_F(SqliteSourceTest, TheSqlScriptKeepsTheNullsOfATable) {
    const std::string file =
        makeDatabase("nulls.db", "CREATE TABLE t (a, b); INSERT INTO t VALUES (1, NULL), (2, '');");
    Database db;
    loadTableFile(file, TableFileOptions(), db);
    // The condition a != '0' keeps both rows, so the output shows how each one's second value is
    // copied.
    const std::string script = translateToSql(parseProgram("select[a != '0'](t)"), db);
    ASSERT_TRUE(test::sqliteAvailable()) << "the sqlite3 shell is needed (Debian package sqlite3)";
    // runSqlite starts from an empty database in memory, so the script must create and fill t
    // itself.
    auto [output, errors] = test::runSqlite(script);
    EXPECT_EQ(errors, "");
    // In quote mode a NULL prints bare and the empty text as '', so the two rows stay distinct.
    EXPECT_EQ(output, "'a','b'\n'1',NULL\n'2',''\n");
}

}  // namespace
}  // namespace relam

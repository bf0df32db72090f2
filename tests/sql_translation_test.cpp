// The SQL translation where random expressions seldom go: names and values that would break
// the script's structure if written carelessly, what SQL cannot hold, and input tables named
// like the query's own steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exception.h"
#include "relam/expression/program.h"
#include "relam/expression/solution.h"
#include "relam/model/database.h"
#include "relam/sql/sqltranslation.h"
#include "safepointer.h"
#include "sqliteshell.h"
#include "tablemaker.h"

namespace relam {
namespace {

std::string translate(const std::vector<Table>& tables, const std::string& text,
                      SqlOptions options = SqlOptions()) {
    Database database;
    for (const Table& t : tables) database.addTable(t);
    return translateToSql(parseProgram(text), database, options);
}

TEST(SqlTranslation, HostileNamesAndValuesStayData) {
    ASSERT_TRUE(test::sqliteAvailable()) << "the sqlite3 shell is needed (Debian package sqlite3)";
    const std::string table = "t\" DROP TABLE x /*";
    Table hostile = test::makeTable(
        table, {"a'b t", "c\"d t"},
        {{"'); DROP TABLE t; --", "x''y"}, {";", "\xc3\xa9\" -- /*"}, {".quit", "NULL"}});
    const std::string sql = translate({hostile}, "select[](" + table + ")");
    auto [output, errors] = test::runSqlite(sql);
    EXPECT_EQ(errors, "");
    // The rows come in no particular order: look for each line.
    EXPECT_NE(output.find("'a''b','c\"d'\n"), std::string::npos) << output;
    EXPECT_NE(output.find("'''); DROP TABLE t; --','x''''y'\n"), std::string::npos) << output;
    EXPECT_NE(output.find("';','\xc3\xa9\" -- /*'\n"), std::string::npos) << output;
    // A text "NULL" stays a text, apart from a NULL.
    EXPECT_NE(output.find("'.quit','NULL'\n"), std::string::npos) << output;
}

// A NULL of an input table (an empty CSV field) is NULL in the engine: `is null` finds it there as
// relam does, and `max` skips it.
TEST(SqlTranslation, InputNullsAreInsertedAsNull) {
    ASSERT_TRUE(test::sqliteAvailable()) << "the sqlite3 shell is needed (Debian package sqlite3)";
    Table pay = test::makeTable("P", {"name string", "salary string"},
                                {{"Anna", "95000"}, {"Bela", "100000"}});
    pay.setRow(Row(std::vector<Data>{Data("Csilla"), Data()}));
    const std::string top = translate({pay}, "group[; max(salary) -> top](P)");
    EXPECT_NE(top.find("VALUES ('Csilla', NULL);"), std::string::npos) << top;
    const std::string highest = test::runSqlite(top).first;
    EXPECT_NE(highest.find("'100000'\n"), std::string::npos) << highest;
    // The empty text is no NULL.
    pay.setRow(test::makeRow({"Dora", ""}));
    const std::string missing =
        test::runSqlite(translate({pay}, "project[name](select[salary is null](P))")).first;
    EXPECT_NE(missing.find("'Csilla'\n"), std::string::npos) << missing;
    EXPECT_EQ(missing.find("Dora"), std::string::npos) << missing;
}

// limit keeps the first rows of the order a sort gave, in the engine as in relam, also when the
// rows come back through a join; a count past what SQL's LIMIT takes keeps every row.
TEST(SqlTranslation, LimitTakesTheFirstRowsOfTheSortsOrder) {
    ASSERT_TRUE(test::sqliteAvailable()) << "the sqlite3 shell is needed (Debian package sqlite3)";
    Table p = test::makeTable("P", {"name t", "price t"},
                              {{"a", "9"}, {"b", "10"}, {"c", "100"}, {"d", "-1"}, {"e", "x"}});
    const struct {
        const char* program;
        const char* rows;
    } cases[] = {
        {"limit[2](sort[price desc](P))", "'e','x'\n'c','100'\n"},
        {"project[name](limit[3](sort[price](P)))", "'d'\n'a'\n'b'\n"},
        {"limit[99999999999999999999](sort[name](P))",
         "'a','9'\n'b','10'\n'c','100'\n'd','-1'\n'e','x'\n"},
        {"limit[0](P)", ""},
    };
    for (const auto& c : cases) {
        const std::string sql = translate({p}, c.program);
        auto [output, errors] = test::runSqlite(sql);
        EXPECT_EQ(errors, "") << c.program;
        // Past the header line.
        EXPECT_EQ(output.substr(std::min(output.size(), output.find('\n') + 1)), c.rows)
            << c.program << "\n"
            << sql;
    }
}

TEST(SqlTranslation, QueryAloneHasNoTables) {
    Table r = test::makeTable("R", {"a t"}, {{"1"}});
    const std::string full = translate({r}, "select[a = '1'](R)");
    const std::string query = translate({r}, "select[a = '1'](R)", SqlOptions{true});
    // The script stores its tables under names of its own; the query alone reads them by
    // relam's names, as tables already in an engine.
    EXPECT_EQ(full.find("CREATE TABLE t1 (c0 TEXT);\n"), 0u) << full;
    EXPECT_NE(full.find("INSERT INTO t1 VALUES ('1');"), std::string::npos) << full;
    EXPECT_NE(full.find("SELECT DISTINCT c0 FROM t1"), std::string::npos) << full;
    EXPECT_EQ(query.find("WITH"), 0u) << query;
    EXPECT_NE(query.find("SELECT DISTINCT \"a\" FROM \"R\""), std::string::npos) << query;
    // Apart from where it reads the tables, the query alone is the script's last part.
    const std::string steps = query.substr(query.find("),"));
    EXPECT_EQ(full.substr(full.size() - steps.size()), steps);
}

TEST(SqlTranslation, LineBreaksAndControlsInValuesReachTheEngineUnchanged) {
    ASSERT_TRUE(test::sqliteAvailable()) << "the sqlite3 shell is needed (Debian package sqlite3)";
    // The sqlite3 shell (and DuckDB's, made from it) reads a script by lines and drops a CR
    // before a line feed, inside a string literal too: "x\r\ny" and "x\ny" became one row.
    const std::vector<std::string> values = {"x\r\ny",
                                             "x\ny",
                                             "\r",
                                             "\r\n",
                                             "a\r",
                                             "\ry",
                                             "\n",
                                             "x\r\r\n\r'y",
                                             "f\fv\vt\tb\x08"
                                             "e\x1b",
                                             "plain"};
    std::vector<std::vector<std::string>> rows;
    for (const std::string& v : values) rows.push_back({v});
    Table t = test::makeTable("t", {"v t"}, rows);
    const std::string all = translate({t}, "select[](t)");
    // No client's line reading can drop a CR that no line end follows.
    EXPECT_EQ(all.find("\r\n"), std::string::npos) << all;
    auto [output, errors] = test::runSqlite(all);
    EXPECT_EQ(errors, "");
    for (const std::string& v : values) {
        std::string quoted = "'";
        for (char c : v) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        EXPECT_NE(output.find("\n" + quoted + "'\n"), std::string::npos)
            << testing::PrintToString(v);
    }
    auto [count, countErrors] = test::runSqlite(translate({t}, "group[; count(*) -> n](t)"));
    EXPECT_EQ(countErrors, "");
    EXPECT_EQ(count, "'n'\n'10'\n");
}

TEST(SqlTranslation, NamesAlikeInLetterCaseStayApart) {
    ASSERT_TRUE(test::sqliteAvailable()) << "the sqlite3 shell is needed (Debian package sqlite3)";
    // Two tables and two attributes each, named alike but for letter case, and a table named
    // like SQLite's own: SQLite and DuckDB compare names without case, and SQLite keeps names
    // that start with "sqlite_" for itself.
    Table lower = test::makeTable("a", {"k t", "K t"}, {{"1", "2"}});
    Table upper = test::makeTable("A", {"k t", "K t"}, {{"3", "4"}});
    Table own = test::makeTable("sqlite_master", {"k t", "K t"}, {{"5", "6"}});
    auto [output, errors] =
        test::runSqlite(translate({lower, upper, own}, "union(union(a, A), sqlite_master)"));
    EXPECT_EQ(errors, "");
    // The result's columns keep relam's names, which only the letter case tells apart: a query's
    // own result keeps them in every engine.
    EXPECT_EQ(output.find("'k','K'\n"), 0u) << output;
    for (const char* row : {"'1','2'\n", "'3','4'\n", "'5','6'\n"})
        EXPECT_NE(output.find(row), std::string::npos) << row << " in " << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 4) << output;
}

TEST(SqlTranslation, RefusesWhatSqlCannotHold) {
    struct Case {
        const char* what;
        std::vector<Table> tables;
        std::string expression;
        std::string reason;
        bool queryOnly = false;  // tables read by their names in an engine
    };
    const std::string nul("a\0b", 3);
    const std::vector<Case> cases = {
        {"a NUL byte in a value",
         {test::makeTable("R", {"a t"}, {{nul}})},
         "select[](R)",
         "Can't write a value holding a NUL byte in SQL!"},
        {"a NUL byte in an attribute's name",
         {test::makeTable("R", {nul + " t"})},
         "select[](R)",
         "Can't write a name holding a NUL byte in SQL!"},
        {"no attributes",
         {test::makeTable("R", {})},
         "select[](R)",
         "Can't write the table 'R' in SQL: it has no attributes!"},
        {"an attribute twice",
         {test::makeTable("R", {"a t", "a u"})},
         "select[](R)",
         "Can't write the table 'R' in SQL: it has two attributes named 'a'!"},
        // A name cannot be split around a CR as a value is, and a shell may drop it.
        {"a carriage return in an attribute's name",
         {test::makeTable("R", {"a\rb t"})},
         "select[](R)",
         "Can't write a name holding a carriage return in SQL!"},
        {"tables read in an engine, named alike but for letter case",
         {test::makeTable("Sp", {"a t"}), test::makeTable("sP", {"a t"})},
         "union(Sp, sP)",
         "Can't read the tables 'Sp' and 'sP' in SQL: their names differ only in letter case!",
         true},
        {"attributes read in an engine, named alike but for letter case",
         {test::makeTable("R", {"qty t", "b t", "QTY t"})},
         "select[](R)",
         "Can't read the table 'R' in SQL: its attributes 'qty' and 'QTY' differ only in letter "
         "case!",
         true},
    };
    for (const Case& c : cases) {
        try {
            translate(c.tables, c.expression, SqlOptions{c.queryOnly});
            ADD_FAILURE() << c.what << ": translated";
        } catch (const Exception& e) {
            EXPECT_EQ(e.getSource(), "Sql") << c.what;
            EXPECT_EQ(e.getMessage(), c.reason) << c.what;
        }
    }
}

TEST(SqlTranslation, InputTablesNamedLikeTheStepsKeepTheirRows) {
    ASSERT_TRUE(test::sqliteAvailable()) << "the sqlite3 shell is needed (Debian package sqlite3)";
    // The steps are named q1, q2, ...; engines compare names without letter case.
    Table q1 = test::makeTable("q1", {"a t"}, {{"from q1"}});
    Table q2 = test::makeTable("Q2", {"a t"}, {{"from Q2"}});
    // Through the first line of an input file, read in the one-operator language.
    SafePointer<Database> database;
    database.getData().addTable(q1);
    database.getData().addTable(q2);
    Solution solution(&database, "union(q1,Q2)");
    auto [output, errors] = test::runSqlite(translateToSql(solution.getTree(), false));
    EXPECT_EQ(errors, "");
    EXPECT_NE(output.find("'from q1'\n"), std::string::npos) << output;
    EXPECT_NE(output.find("'from Q2'\n"), std::string::npos) << output;
}

TEST(SqlTranslation, TheDatabaseIsLeftAsItWas) {
    Database database;
    database.addTable(test::makeTable("R", {"a t"}, {{"1"}}));
    translateToSql(parseProgram("R = select[a = '2'](R); X = R; X"), database);
    EXPECT_EQ(database.getTableNumber(), 1);
    EXPECT_EQ(database.getTableNamed("R").getRowNumber(), 1);
}

TEST(SqlTranslation, RelamsErrorsComeFirst) {
    Table r = test::makeTable("R", {"a t"}, {{"1"}});
    try {
        translate({r}, "select[b = '1'](R)");
        FAIL() << "translated";
    } catch (const Exception& e) {
        EXPECT_EQ(e.getMessage(), "Unknown attribute: 'b'!");
    }
}

TEST(SqlTranslation, LongAndDeepConditionsAreWrittenWhole) {
    // 100,000 comparisons in a row, and 100,000 "not" around one: written in one pass each,
    // without recursion.
    Table r = test::makeTable("R", {"a t"}, {{"1"}});
    std::string chain = "a = '7'";
    for (int i = 0; i < 100000; ++i) chain += " or a = '7'";
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "not ";
    deep += "a = '7'";
    for (const std::string& condition : {chain, deep}) {
        const std::string sql = translate({r}, "select[" + condition + "](R)", SqlOptions{true});
        std::size_t comparisons = 0;
        for (std::size_t at = sql.find("l.c0 = '7'"); at != std::string::npos;
             at = sql.find("l.c0 = '7'", at + 1))
            ++comparisons;
        EXPECT_EQ(comparisons, condition == chain ? 100001u : 1u);
        EXPECT_EQ(std::count(sql.begin(), sql.end(), '('), std::count(sql.begin(), sql.end(), ')'));
    }
}

// A chain of "or" (an "in" list) or of "and" is one flat list in SQL, which sqlite3 parses at
// any length, where as many nested parentheses overflow its parser.
TEST(SqlTranslation, ChainsOfOneConnectiveRunInSqlite) {
    ASSERT_TRUE(test::sqliteAvailable()) << "the sqlite3 shell is needed (Debian package sqlite3)";
    Table r = test::makeTable("R", {"a int", "b int"}, {{"1", "2"}, {"250", "3"}, {"400", "4"}});
    std::string list = "0";
    std::string conjunction = "b > 0";
    for (int i = 1; i < 300; ++i) {
        list += "," + std::to_string(i);
        conjunction += " and b > " + std::to_string(-i);
    }
    for (const std::string& condition :
         {"a in (" + list + ")", "(a in (" + list + ")) and (" + conjunction + ")",
          "not (a in (" + list + ") and b < 3)"}) {
        auto [output, errors] =
            test::runSqlite(translate({r}, "project[a](select[" + condition + "](R))"));
        EXPECT_EQ(errors, "") << condition.substr(0, 60);
        EXPECT_EQ(output,
                  condition.rfind("not", 0) == 0 ? "'a'\n'250'\n'400'\n" : "'a'\n'1'\n'250'\n")
            << condition.substr(0, 60);
    }
}

}  // namespace
}  // namespace relam

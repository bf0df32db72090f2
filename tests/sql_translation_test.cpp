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

TEST(SqlTranslation, QueryAloneHasNoTables) {
    Table r = test::makeTable("R", {"a t"}, {{"1"}});
    const std::string full = translate({r}, "select[a = '1'](R)");
    const std::string query = translate({r}, "select[a = '1'](R)", SqlOptions{true});
    EXPECT_EQ(full.find("CREATE TABLE \"R\" (\"a\" TEXT);\n"), 0u) << full;
    EXPECT_NE(full.find("INSERT INTO \"R\" VALUES ('1');"), std::string::npos) << full;
    EXPECT_EQ(query.find("WITH"), 0u) << query;
    // The query alone is the script's last part.
    EXPECT_EQ(full.substr(full.size() - query.size()), query);
}

TEST(SqlTranslation, RefusesWhatSqlCannotHold) {
    struct Case {
        const char* what;
        std::vector<Table> tables;
        std::string expression;
        std::string reason;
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
    };
    for (const Case& c : cases) {
        try {
            translate(c.tables, c.expression);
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

}  // namespace
}  // namespace relam

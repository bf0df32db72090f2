/*
 * Exercises SessionHost, which evaluates statements against the fixture's Database, writes each
 * result to the stream passed per call and writes trace lines to the stream it was built with. The
 * tests check that assignments store a table and write nothing, and that format, trace, bags and
 * basic settings affect only the statements that follow. They also check that a fault's line,
 * column and excerpt count from the statement's own start, whatever place is passed in. Finally
 * they check that a failing statement, schema lookup or load leaves the database as it was.
 */
#include "cli/sessionhost.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "exception.h"
#include "tablemaker.h"

namespace relam::cli {
namespace {

using test::makeTable;
using test::raised;

class SessionHostTest : public ::testing::Test {
  protected:
    SessionHostTest() {
        // gtest builds a new fixture for each test, so every test starts from a Database holding
        // only R with rows (1, x) and (2, y).
        db.addTable(makeTable("R", {"a int", "b string"}, {{"1", "x"}, {"2", "y"}}));
    }

    std::string evaluated(const std::string& statement) {
        std::ostringstream out;
        host.evaluate(statement, 1, 1, out);
        return out.str();
    }

    Database db;
    std::ostringstream trace;
    // Members are initialised in declaration order, so db and trace already exist when host is
    // built from them. The host starts in CSV with trace off.
    SessionHost host{db, trace, OutputFormat::Csv, false, 5};
};

TEST_F(SessionHostTest, AssignmentsPersistAndWriteNothing) {
    EXPECT_EQ(evaluated("S = select[a > 1](R)"), "");
    EXPECT_EQ(evaluated("project[b](S)"), "b\ny\n");
    std::ostringstream tables;
    host.listTables(tables);
    // The count follows the number: "2 rows" for R, but "1 row" for S, which holds only (2, y).
    EXPECT_EQ(tables.str(), "R(a int, b string)  2 rows\nS(a int, b string)  1 row\n");
}

TEST_F(SessionHostTest, FormatAndTraceApplyToLaterStatements) {
    host.setFormat(OutputFormat::Relam);
    host.setTrace(true);
    // In the relam format the output names the result "result" and gives its schema line before
    // the rows, instead of CSV's header line.
    EXPECT_EQ(evaluated("project[a](R)"), "select[](result)\n\nresult(a int)\n1\n2\n\n");
    // rfind with position 0 tests only that the trace begins with the statement and its row count;
    // more may follow.
    EXPECT_EQ(trace.str().rfind("project[a](R): 2 rows\n", 0), 0u) << trace.str();
    host.setTrace(false);
    trace.str("");
    evaluated("R");
    EXPECT_EQ(trace.str(), "");
}

// .bags switches the evaluation of later statements; off makes the tables held sets at once (an
// assignment's, and the table it hides, which a .drop brings back), and --basic refuses it.
TEST_F(SessionHostTest, BagsSwitchLaterStatementsAndOffMakesTheTablesSets) {
    std::ostringstream said;
    host.switchBags(true, said);
    EXPECT_EQ(said.str(), "Bags on: tables loaded from now on keep their repeated rows.\n");
    EXPECT_EQ(evaluated("R = union[](R, R)"), "");
    // With bags on, the union keeps both copies of each row, so project[b] lists x, y twice.
    EXPECT_EQ(evaluated("project[b](R)"), "b\nx\ny\nx\ny\n");
    said.str("");
    host.switchBags(true, said);
    EXPECT_EQ(said.str(), "Bags are on already.\n");
    said.str("");
    host.switchBags(false, said);
    EXPECT_EQ(said.str(), "Bags off: every table is a set; the tables held keep each row once.\n");
    // Switching off removes R's repeated rows at once, before any new statement runs, and a new
    // union also yields each row once.
    EXPECT_EQ(evaluated("R"), "a,b\n1,x\n2,y\n");
    EXPECT_EQ(evaluated("union[](R, R)"), "a,b\n1,x\n2,y\n");
    host.drop("R", said);
    EXPECT_EQ(evaluated("R"), "a,b\n1,x\n2,y\n");

    host.setBasic(true);
    Exception e = raised([&] { host.switchBags(true, said); });
    EXPECT_EQ(e.getMessage(),
              "The command .bags on is refused: --basic rewrites the operators as sets allow, "
              "not bags!");
    // Under --basic the nested union is evaluated as a set, so the duplicate rows vanish within
    // this one expression.
    EXPECT_EQ(evaluated("project[b](union[](R, R))"), "b\nx\ny\n");
}

// Places in a statement count from its own start, wherever it stands in the session's input
// (here line 3, column 4, after another statement's `;`), and its report shows the line of the
// statement that holds the fault.
TEST_F(SessionHostTest, FaultsArePlacedInTheStatementsOwnLines) {
    struct Case {
        const char* statement;
        const char* message;
        int line;
        int column;
        const char* excerpt;
    };
    const Case cases[] = {
        {"union[x](R, R)", "Syntax error at column 6: 'union' takes no parameter", 1, 6,
         "union[x](R, R)"},
        {"project[b](\n  select[c = 1](R))", "Unknown attribute: 'c'!", 2, 10,
         "  select[c = 1](R))"},
        {"X = R\nunion(X, Q)", "There is no table named: 'Q'!", 2, 10, "union(X, Q)"},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        Exception e = raised([&] { host.evaluate(c.statement, 3, 4, out); });
        EXPECT_EQ(e.getMessage(), c.message) << c.statement;
        EXPECT_EQ(e.getFaultLine(), c.line) << c.statement;
        EXPECT_EQ(e.getFaultColumn(), c.column) << c.statement;
        EXPECT_EQ(e.getFaultExcerpt(), c.excerpt) << c.statement;
    }
}

TEST_F(SessionHostTest, FailuresLeaveTheSessionAsItWas) {
    // The failed assignment must not have created T, as the next lookup shows.
    EXPECT_NE(raised([&] { evaluated("T = project[zzz](R)"); }).getMessage().find("zzz"),
              std::string::npos);
    EXPECT_EQ(raised([&] { host.showSchema("T", std::cout); }).getMessage(),
              "There is no table named: 'T'!");
    EXPECT_EQ(raised([&] { host.load("/nonexistent/x.csv"); }).getMessage(),
              "Can't open file: '/nonexistent/x.csv'!");
    // Still one table: neither the failed assignment nor the failed load added anything.
    EXPECT_EQ(db.getTableNumber(), 1);
    std::ostringstream schema;
    host.showSchema("R", schema);
    EXPECT_EQ(schema.str(), "R(a int, b string)\n");
}

}  // namespace
}  // namespace relam::cli

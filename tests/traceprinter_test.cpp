/*
 * Tests the text that TracePrinter writes for each evaluated step. Each step becomes a header line
 * with the operator, its bracketed parameter, its operands and a row count, indented by depth. A
 * table of at most the given number of rows follows the header. Control characters are escaped,
 * and very deep steps stop indenting. Run through runProgram, each step also carries its
 * statement's label.
 */
#include "cli/traceprinter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/programrun.h"
#include "tablemaker.h"

namespace relam::cli {
namespace {

using test::makeTable;

// Uses a fresh printer over its own string stream, so each call returns only this step's text;
// rows caps the data rows shown.
std::string traced(const EvaluationStep& step, std::size_t rows) {
    std::ostringstream out;
    TracePrinter printer(out, rows);
    printer.stepEvaluated(step);
    return out.str();
}

TEST(TracePrinterTest, StepShowsOperatorOperandsCountAndFirstRowsIndentedByDepth) {
    Table result =
        makeTable("", {"id int", "city string"}, {{"1", "Paris"}, {"2", "Rome"}, {"3", "Oslo"}});
    // Depth 1 indents the header two spaces and the table further; with 2 of 3 rows shown, the
    // rest is summed as "... 1 row more".
    EvaluationStep step{"select", "city != 'Bern'", {"suppliers"}, 1, result};
    EXPECT_EQ(traced(step, 2),
              "  select[city != 'Bern'](suppliers): 3 rows\n"
              "     id | city\n"
              "    ----+-------\n"
              "     1  | Paris\n"
              "     2  | Rome\n"
              "    ... 1 row more\n");
    // An empty parameter drops the brackets, and a limit of 0 shows the header line alone.
    EvaluationStep root{"union", "", {"A", "join(B, C)"}, 0, result};
    EXPECT_EQ(traced(root, 0), "union(A, join(B, C)): 3 rows\n");
}

TEST(TracePrinterTest, RowsBeyondTheResultShowItWholeAndEmptyResultsShowTheirHeader) {
    Table one = makeTable("", {"a t"}, {{"x"}});
    EXPECT_EQ(traced(EvaluationStep{"project", "a", {"R"}, 0, one}, 1000000),
              "project[a](R): 1 row\n"
              "   a\n"
              "  ---\n"
              "   x\n");
    Table none = makeTable("", {"a t"});
    EXPECT_EQ(traced(EvaluationStep{"minus", "", {"R", "R"}, 0, none}, 5),
              "minus(R, R): 0 rows\n"
              "   a\n"
              "  ---\n");
}

// What a user typed, or a name from a file, reaches a terminal: it cannot move the cursor.
TEST(TracePrinterTest, TextIsShownSafely) {
    // The cell's escape character shows as \x1b, so the escaped text is 7 characters and the rule
    // beneath the header is 9 wide.
    Table result = makeTable("", {"a t"}, {{"\x1b[2J"}});
    EXPECT_EQ(traced(EvaluationStep{"select", "a = '\n'", {"T\r"}, 0, result}, 5),
              "select[a = '\\n'](T\\r): 1 row\n"
              "   a\n"
              "  ---------\n"
              "   \\x1b[2J\n");
}

TEST(TracePrinterTest, DeepStepsStopIndentingAndNameTheirDepth) {
    Table result = makeTable("", {"a t"});
    std::string line = traced(EvaluationStep{"union", "", {"A", "B"}, 100000, result}, 0);
    // Indentation stops at kMaxIndentLevels levels of two spaces each, so the true depth is
    // written out instead.
    EXPECT_EQ(line, std::string(2 * TracePrinter::kMaxIndentLevels, ' ') +
                        "(depth 100000) union(A, B): 0 rows\n");
}

}  // namespace
}  // namespace relam::cli

namespace relam::cli {
namespace {

// Each step names its statement, and an assignment's steps its name, so that a program's trace
// tells which statement a step came from; the rows stay under the step's operator.
TEST(TracePrinterTest, StepsAreLabelledWithTheirStatement) {
    Database db;
    db.addTable(test::makeTable("R", {"a int", "b string"}, {{"1", "x"}, {"2", "y"}}));
    std::ostringstream out;
    // The limit of 1 shows one row per step; the bare X at the end adds no step to the trace.
    runProgram(parseProgram("X = select[a = '1'](R); project[b](X); X"), db, Trace{&out, 1});
    EXPECT_EQ(out.str(),
              "[1 X] select[a = '1'](R): 1 row\n"
              "         a | b\n"
              "        ---+---\n"
              "         1 | x\n"
              "[2] project[b](X): 1 row\n"
              "       b\n"
              "      ---\n"
              "       x\n");
}

}  // namespace
}  // namespace relam::cli

/*
 * Checks select on a fixed four-row table R. An empty condition passes every row, and any other
 * condition keeps only the matching rows in R's order. The result is named "select(R, cond)" when
 * the third argument is true and keeps R's own name when it is false. It also checks that a result
 * can grow without touching its source, and that a bad condition is refused even when there are no
 * rows to test it on.
 */
#include <gtest/gtest.h>

#include "relam/operators/tableaction.h"
#include "tablemaker.h"

namespace relam {
namespace {

using test::makeTable;
using test::Rows;
using test::rowsOf;

// The rows are not in order of a, so each expected list shows that table order is kept. "a >= 3"
// keeping "10" shows that a is compared as a number, since as text "10" sorts below "3".
const Table kR =
    makeTable("R", {"a int", "b string"}, {{"3", "x"}, {"1", "y"}, {"10", "x"}, {"2", "z"}});

TEST(Select, EmptyConditionKeepsEveryRowInOrder) {
    Table s = select(kR, "", true);
    EXPECT_EQ(s.getName(), "select(R, )");
    EXPECT_EQ(test::schemaOf(s), "(a int, b string)");
    EXPECT_EQ(rowsOf(s), rowsOf(kR));
    // With false the result keeps the source's name even for an empty condition, so the name never
    // shows the condition.
    EXPECT_EQ(select(kR, "", false).getName(), "R");
}

TEST(Select, KeepsMatchingRowsInTableOrder) {
    static const struct {
        const char* condition;
        Rows rows;
    } kCases[] = {
        {"b = 'x'", {{"3", "x"}, {"10", "x"}}},
        {"a >= 3", {{"3", "x"}, {"10", "x"}}},
        {"a < 3 or b = 'z'", {{"1", "y"}, {"2", "z"}}},
        {"not b = 'x' and a > 1", {{"2", "z"}}},
        {"a > 100", {}},
        {"a > 0", {{"3", "x"}, {"1", "y"}, {"10", "x"}, {"2", "z"}}},
    };
    for (const auto& c : kCases) {
        Table s = select(kR, c.condition, true);
        EXPECT_EQ(rowsOf(s), c.rows) << c.condition;
        // The name embeds the condition text exactly as written, e.g. "select(R, not b = 'x' and a
        // > 1)".
        EXPECT_EQ(s.getName(), std::string("select(R, ") + c.condition + ")") << c.condition;
        EXPECT_EQ(test::schemaOf(s), "(a int, b string)") << c.condition;
        EXPECT_EQ(select(kR, c.condition, false).getName(), "R") << c.condition;
    }
}

TEST(Select, ResultIsIndependentOfItsSource) {
    Table source = kR;
    Table everything = select(source, "a > 0", true);
    // setRow adds a fifth row to the result only; the counts of 4 below show that neither the
    // local copy nor kR gained it.
    everything.setRow(Row({Data("99"), Data("q")}));
    EXPECT_EQ(source.getRowNumber(), 4);
    EXPECT_EQ(kR.getRowNumber(), 4);
}

TEST(Select, ChecksTheConditionEvenWithoutRows) {
    // The condition is checked against the schema before any row is read. E has no rows, yet an
    // unknown attribute or an incomplete comparison still raises, while a valid condition simply
    // yields zero rows.
    Table empty = makeTable("E", {"a int"});
    test::expectError(test::raised([&] { select(empty, "b = 1", true); }), "TableAction",
                      "Table select(const Table&, std::string, bool = true)",
                      "Unknown attribute: 'b'!");
    test::expectError(test::raised([&] { select(empty, "a =", true); }), "TableAction",
                      "Table select(const Table&, std::string, bool = true)",
                      "Invalid condition: 'a ='!");
    EXPECT_EQ(select(empty, "a = 1", true).getRowNumber(), 0);
}

}  // namespace
}  // namespace relam

/*
 * Tests projectInOrder on a fixed three-row table. Each success case gives a comma-separated list
 * of names with the schema and rows it should produce. Each failure case expects a TableAction
 * error that carries the signature text and a reason.
 */
#include <gtest/gtest.h>

#include <string>

#include "relam/operators/tableaction.h"
#include "tablemaker.h"

namespace relam {
namespace {

using test::expectRaises;
using test::makeTable;
using test::Rows;
using test::rowsOf;
using test::schemaOf;

// Signature text that expectRaises requires in every error these cases raise.
const char* const kSignature = "Table projectInOrder(const Table&, std::string, bool = true)";

const Table kR = makeTable("R", {"a int", "b string", "c int"},
                           {{"1", "x", "2"}, {"1", "y", "2"}, {"3", "x", "2"}});

TEST(ProjectInOrder, KeepsTheAttributesInTheOrderListed) {
    struct Case {
        const char* parameter;
        const char* schema;
        Rows rows;
    };
    // Projection drops duplicate rows and trims blanks around names. All three rows have c = 2, so
    // "c" gives one row, and "c, a" gives two rows because rows 1 and 2 collapse. " b ,a" still
    // finds b.
    static const Case kCases[] = {
        {"c, a", "(c int, a int)", {{"2", "1"}, {"2", "3"}}},
        {" b ,a", "(b string, a int)", {{"x", "1"}, {"y", "1"}, {"x", "3"}}},
        {"c,b,a", "(c int, b string, a int)", {{"2", "x", "1"}, {"2", "y", "1"}, {"2", "x", "3"}}},
        {"a, b, c", "(a int, b string, c int)", rowsOf(kR)},
        {"c", "(c int)", {{"2"}}},
    };
    for (const Case& c : kCases) {
        // With false the result keeps R's name; the last check shows the name that true builds
        // from the operands and the list.
        Table result = projectInOrder(kR, c.parameter, false);
        EXPECT_EQ(schemaOf(result), c.schema) << c.parameter;
        EXPECT_EQ(rowsOf(result), c.rows) << c.parameter;
        EXPECT_EQ(result.getName(), "R") << c.parameter;
    }
    EXPECT_EQ(projectInOrder(kR, "c, a", true).getName(), "projection(R, c, a)");
}

TEST(ProjectInOrder, ReportsUnknownRepeatedAndMissingNames) {
    struct Case {
        Table t;
        const char* parameter;
        const char* reason;
    };
    const Case kCases[] = {
        {kR, "", "No attribute to project!"},
        {kR, "c, d", "Unknown attribute: 'd'!"},
        {kR, "a,,c", "Unknown attribute: ''!"},
        {kR, "c, a, c", "Attribute listed twice: 'c'!"},
        // Names are looked up as the first attribute of that name.
        {makeTable("T", {"a int", "a string"}), "a, a", "Attribute listed twice: 'a'!"},
    };
    for (const Case& c : kCases) {
        expectRaises([&] { projectInOrder(c.t, c.parameter, true); }, "TableAction", kSignature,
                     c.reason);
    }
}

}  // namespace
}  // namespace relam

/*
 * Checks relational division through divide: a row of the dividend's own attributes is kept when
 * the dividend pairs it with every row of the divisor. The cases cover empty operands, result
 * order, attribute order, divisors without attributes and the errors raised, whose reported
 * function is either the projection pro or divide itself. Tables are built with makeTable and
 * compared through the text of schemaOf and rowsOf.
 */
#include <gtest/gtest.h>

#include "relam/operators/tableaction.h"
#include "tablemaker.h"

namespace relam {
namespace {

using test::makeTable;
using test::Rows;
using test::rowsOf;
using test::schemaOf;

// bob lacks os, dan lacks db: only ann and cid took both.
const Table kEnrolled = makeTable("Enrolled", {"s string", "c string"},
                                  {{"ann", "db"},
                                   {"ann", "os"},
                                   {"bob", "db"},
                                   {"cid", "db"},
                                   {"cid", "os"},
                                   {"cid", "ai"},
                                   {"dan", "os"}});
// Divisor of two courses; ann and cid are the only students the dividend pairs with both.
const Table kCourses = makeTable("Courses", {"c string"}, {{"db"}, {"os"}});

TEST(Divide, KeepsCombinationsMetWithEveryDivisorRow) {
    // cid is kept although it has ai too, since extra pairings do not matter. With true the result
    // is named after the operation; with false it keeps the dividend's name.
    Table q = divide(kEnrolled, kCourses, true);
    EXPECT_EQ(schemaOf(q), "(s string)");
    EXPECT_EQ(rowsOf(q), (Rows{{"ann"}, {"cid"}}));
    EXPECT_EQ(q.getName(), "divide(Enrolled, Courses)");
    EXPECT_EQ(divide(kEnrolled, kCourses, false).getName(), "Enrolled");
}

TEST(Divide, Cases) {
    // An empty divisor keeps each own-attribute value once (ann appears twice, once in the
    // result). For x and y only (1, 2) pairs with both db and os: (1, 3) has only db and (4, 2)
    // only os. In the reordered divisor, (q, p) and (s, r) mean c1 p with c2 q and c1 r with c2 s,
    // which x 1 has and x 2 does not. A divisor without attributes returns the dividend as it is,
    // with or without its empty row.
    static const struct {
        const char* label;
        Table t1;
        Table t2;
        const char* schema;
        Rows rows;
    } kCases[] = {
        {"a divisor without rows gives every combination",
         kEnrolled,
         makeTable("N", {"c string"}),
         "(s string)",
         {{"ann"}, {"bob"}, {"cid"}, {"dan"}}},
        {"a divisor value nobody has",
         kEnrolled,
         makeTable("X", {"c string"}, {{"db"}, {"x"}}),
         "(s string)",
         {}},
        {"first occurrence order",
         makeTable("T", {"s string", "c string"},
                   {{"b", "db"}, {"a", "db"}, {"b", "os"}, {"a", "os"}}),
         kCourses,
         "(s string)",
         {{"b"}, {"a"}}},
        {"own attributes in t1's order, around the divisor's",
         makeTable("T", {"x int", "c string", "y int"},
                   {{"1", "db", "2"}, {"1", "os", "2"}, {"1", "db", "3"}, {"4", "os", "2"}}),
         kCourses,
         "(x int, y int)",
         {{"1", "2"}}},
        // A divisor listing its attributes in another order is lined up by name and type.
        {"divisor attributes in another order",
         makeTable("T", {"x int", "c1 string", "c2 string"},
                   {{"1", "p", "q"}, {"1", "r", "s"}, {"2", "q", "p"}, {"2", "s", "r"}}),
         makeTable("D", {"c2 string", "c1 string"}, {{"q", "p"}, {"s", "r"}}),
         "(x int)",
         {{"1"}}},
        {"a dividend without rows",
         makeTable("T", {"s string", "c string"}),
         kCourses,
         "(s string)",
         {}},
        {"a divisor without attributes, with its empty row", kEnrolled, makeTable("Z", {}, {{}}),
         "(s string, c string)", rowsOf(kEnrolled)},
        {"a divisor without attributes or rows", kEnrolled, makeTable("Z", {}),
         "(s string, c string)", rowsOf(kEnrolled)},
    };
    for (const auto& c : kCases) {
        // true asks for the result to be named after the operation; only the schema and rows are
        // compared here.
        Table q = divide(c.t1, c.t2, true);
        EXPECT_EQ(schemaOf(q), c.schema) << c.label;
        EXPECT_EQ(rowsOf(q), c.rows) << c.label;
    }
}

TEST(Divide, RaisesTheProjectionsErrorThenItsOwnMismatch) {
    // Expected reported functions, and the reason each raises.
    const char* const kPro = "Table pro(const Table&, std::list<std::string>&, bool = true)";
    const char* const kDivide = "Table divide(const Table&, const Table&, bool = true)";
    const char* const kRefused = "The new schema isn't part of the table's schema.";
    const char* const kMismatch = "The schema of the two tables are missmatch.";
    // With no own attribute left, the projection refuses first, even where the divisor also has an
    // attribute the dividend lacks; every other mismatch, of type, of a missing attribute or of a
    // repeated one on either side, is raised by divide.
    static const struct {
        const char* label;
        Table t1;
        Table t2;
        const char* function;
        const char* reason;
    } kCases[] = {
        {"no own attribute", kCourses, kCourses, kPro, kRefused},
        {"no own attribute, divisor wider", kCourses,
         makeTable("D", {"c string", "z int"}, {{"db", "1"}}), kPro, kRefused},
        {"divisor attribute of another type", kEnrolled, makeTable("D", {"c int"}), kDivide,
         kMismatch},
        {"divisor attribute the dividend lacks", kEnrolled, makeTable("D", {"c string", "z int"}),
         kDivide, kMismatch},
        {"dividend repeats a divisor attribute",
         makeTable("T", {"s string", "c string", "c string"}), kCourses, kDivide, kMismatch},
        {"divisor repeats an attribute", kEnrolled, makeTable("D", {"c string", "c string"}),
         kDivide, kMismatch},
    };
    for (const auto& c : kCases) {
        // Each call must raise from "TableAction" with the expected function and reason, with the
        // label shown on failure.
        test::expectError(test::raised([&] { divide(c.t1, c.t2, true); }), "TableAction",
                          c.function, c.reason, c.label);
    }
}

}  // namespace
}  // namespace relam

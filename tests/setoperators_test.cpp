/*
 * Checks uni, minus and cut as set operations over small two-column tables. It covers the rows
 * each returns and in what order, and the "op(t1, t2)" name given only when the third argument is
 * true. It also covers refusing operands whose schema differs in column order, type or count, and
 * results that can grow without changing their operands. Each operator is held in a std::function
 * with one signature, so the three share a single table of cases and assertions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "relam/operators/tableaction.h"
#include "tablemaker.h"

namespace relam {
namespace {

using test::makeTable;
using test::Rows;
using test::rowsOf;

// R and T overlap only in the row (2, y), and E has the same schema as both but no rows.
const Table kR = makeTable("R", {"a int", "b string"}, {{"1", "x"}, {"2", "y"}});
const Table kT = makeTable("T", {"a int", "b string"}, {{"2", "y"}, {"3", "z"}});
const Table kE = makeTable("E", {"a int", "b string"});
// R's rows in another order, with one more.
const Table kP = makeTable("P", {"a int", "b string"}, {{"4", "w"}, {"2", "y"}, {"1", "x"}});

using SetOperator = std::function<Table(const Table&, const Table&, bool)>;

// Union lists t1's rows first, then the rows of t2 not yet seen. For example, union(T, P) gives
// T's (2,y),(3,z), then P's (4,w),(1,x), skipping P's (2,y), and union(R, R) yields R's rows once.
// Minus and cut keep t1's order, so cut(P, R) gives (2,y),(1,x).
TEST(SetOperators, RowsNamesAndOrder) {
    static const struct {
        const char* label;
        SetOperator op;
        const Table* t1;
        const Table* t2;
        const char* name;
        Rows rows;
    } kCases[] = {
        {"union", uni, &kR, &kT, "union(R, T)", {{"1", "x"}, {"2", "y"}, {"3", "z"}}},
        {"union with itself", uni, &kR, &kR, "union(R, R)", {{"1", "x"}, {"2", "y"}}},
        {"union in t2's order", uni, &kE, &kP, "union(E, P)", {{"4", "w"}, {"2", "y"}, {"1", "x"}}},
        {"union after t1",
         uni,
         &kT,
         &kP,
         "union(T, P)",
         {{"2", "y"}, {"3", "z"}, {"4", "w"}, {"1", "x"}}},
        {"minus", minus, &kR, &kT, "minus(R, T)", {{"1", "x"}}},
        {"minus nothing", minus, &kR, &kE, "minus(R, E)", {{"1", "x"}, {"2", "y"}}},
        {"minus itself", minus, &kR, &kR, "minus(R, R)", {}},
        {"minus keeps t1's order", minus, &kP, &kT, "minus(P, T)", {{"4", "w"}, {"1", "x"}}},
        {"minus from empty", minus, &kE, &kR, "minus(E, R)", {}},
        {"cut", cut, &kR, &kT, "cut(R, T)", {{"2", "y"}}},
        {"cut with empty", cut, &kR, &kE, "cut(R, E)", {}},
        {"cut of empties", cut, &kE, &kE, "cut(E, E)", {}},
        {"cut keeps t1's order", cut, &kP, &kR, "cut(P, R)", {{"2", "y"}, {"1", "x"}}},
        {"cut with a superset", cut, &kR, &kP, "cut(R, P)", {{"1", "x"}, {"2", "y"}}},
    };
    for (const auto& c : kCases) {
        Table named = c.op(*c.t1, *c.t2, true);
        EXPECT_EQ(named.getName(), c.name) << c.label;
        EXPECT_EQ(test::schemaOf(named), "(a int, b string)") << c.label;
        EXPECT_EQ(rowsOf(named), c.rows) << c.label;
        Table unnamed = c.op(*c.t1, *c.t2, false);
        // Unnamed, the result takes t1's name, e.g. "P" for minus(P, T), while its rows stay the
        // same as the named result's.
        EXPECT_EQ(unnamed.getName(), c.t1->getName()) << c.label;
        EXPECT_EQ(rowsOf(unnamed), c.rows) << c.label;
    }
}

TEST(SetOperators, RefuseOperandsWithOtherSchemas) {
    // Each table differs from R in one way: the same columns swapped, a retyped to string, or b
    // missing. Matching names in another order still count as different schemas.
    const Table swapped = makeTable("U", {"b string", "a int"});
    const Table retyped = makeTable("V", {"a string", "b string"});
    const Table shorter = makeTable("W", {"a int"});
    static const struct {
        const char* label;
        SetOperator op;
        const char* function;
    } kOperators[] = {
        {"union", uni, "Table uni(const Table&, const Table&, bool = true)"},
        {"minus", minus, "Table minus(const Table&, const Table&, bool = true)"},
        {"cut", cut, "Table cut(const Table&, const Table&, bool = true)"},
    };
    for (const auto& o : kOperators) {
        for (const Table* other : {&swapped, &retyped, &shorter}) {
            std::string label = std::string(o.label) + " with " + other->getName();
            // R is tried on each side, once with naming on and once off, so the refusal does not
            // depend on operand order or on the flag.
            test::expectError(test::raised([&] { o.op(kR, *other, true); }), "TableAction",
                              o.function, "The schema of the two tables are missmatch.", label);
            test::expectError(test::raised([&] { o.op(*other, kR, false); }), "TableAction",
                              o.function, "The schema of the two tables are missmatch.", label);
        }
    }
}

// Results may share rows with their operands; growing a result must leave the operands alone.
TEST(SetOperators, ResultsAreIndependentOfOperands) {
    Table t1 = kR;
    // Each result starts with 2 rows: uni(R, R) adds nothing, minus(R, E) removes nothing, and
    // cut(R, R) keeps all. The new row (9, n) therefore brings each to 3.
    Table results[] = {uni(t1, kR, true), minus(t1, kE, true), cut(t1, kR, true)};
    for (Table& r : results) {
        r.setRow(Row({Data("9"), Data("n")}));
        EXPECT_EQ(r.getRowNumber(), 3) << r.getName();
    }
    // The local copy and kR both still hold exactly their two rows after the three results grew.
    EXPECT_EQ(rowsOf(t1), rowsOf(kR));
    EXPECT_EQ(kR.getRowNumber(), 2);
}

}  // namespace
}  // namespace relam

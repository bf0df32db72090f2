#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "nulltables.h"
#include "relam/operators/tableaction.h"
#include "tablemaker.h"

namespace relam {
namespace {

using test::cellsOf;
using test::makeTable;
using test::makeTableWithNulls;
using test::Rows;
using test::schemaOf;

const char* const N = test::kNullCell;

// R's 2 and 3 meet no row of S; S's w meets no row of R; x meets two rows.
const Table kR = makeTable("R", {"a int", "b string"}, {{"1", "x"}, {"2", "y"}, {"3", "z"}});
const Table kS = makeTable("S", {"b string", "c int"}, {{"x", "7"}, {"w", "9"}, {"x", "8"}});
const Table kQ = makeTable("Q", {"d int"}, {{"5"}, {"6"}});
const Table kQEmpty = makeTable("QE", {"d int"});
const Table kREmpty = makeTable("RE", {"a int", "b string"});

using Operator = std::function<Table(const Table&, const Table&, bool)>;

struct Case {
    const char* label;
    Operator op;
    Table t1;
    Table t2;
    const char* schema;
    Rows rows;
};

void expectCases(const Case* cases, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        const Case& c = cases[k];
        Table result = c.op(c.t1, c.t2, false);
        EXPECT_EQ(schemaOf(result), c.schema) << c.label;
        EXPECT_EQ(cellsOf(result), c.rows) << c.label;
    }
}

TEST(AntiJoin, KeepsTheRowsWithoutAPartner) {
    static const Case kCases[] = {
        {"antijoin(R, S)", antiJoin, kR, kS, "(a int, b string)", {{"2", "y"}, {"3", "z"}}},
        {"antijoin(S, R)", antiJoin, kS, kR, "(b string, c int)", {{"w", "9"}}},
        {"every row has one", antiJoin, kR, kR, "(a int, b string)", {}},
        {"empty t2 keeps all",
         antiJoin,
         kR,
         makeTable("SE", {"b string", "c int"}),
         "(a int, b string)",
         {{"1", "x"}, {"2", "y"}, {"3", "z"}}},
        {"empty t1", antiJoin, kREmpty, kS, "(a int, b string)", {}},
        // Without a common attribute every row meets every row of a non-empty t2.
        {"no common attribute, t2 has rows", antiJoin, kR, kQ, "(a int, b string)", {}},
        {"no common attribute, t2 empty",
         antiJoin,
         kR,
         kQEmpty,
         "(a int, b string)",
         {{"1", "x"}, {"2", "y"}, {"3", "z"}}},
        // Equal names of another type are not common.
        {"same name, other type",
         antiJoin,
         kR,
         makeTable("B", {"b int"}, {{"x"}}),
         "(a int, b string)",
         {}},
        {"two common attributes",
         antiJoin,
         makeTable("T", {"a int", "b string", "c int"}, {{"1", "x", "1"}, {"1", "x", "2"}}),
         makeTable("U", {"c int", "a int"}, {{"2", "1"}, {"1", "2"}}),
         "(a int, b string, c int)",
         {{"1", "x", "1"}}},
    };
    expectCases(kCases, std::size(kCases));
}

TEST(OuterJoins, AddThePaddedRowsAfterTheJoin) {
    static const Case kCases[] = {
        {"leftjoin(R, S)",
         leftJoin,
         kR,
         kS,
         "(a int, b string, c int)",
         {{"1", "x", "7"}, {"1", "x", "8"}, {"2", "y", N}, {"3", "z", N}}},
        // t2's common values fill t1's places; the schema stays the join's.
        {"rightjoin(R, S)",
         rightJoin,
         kR,
         kS,
         "(a int, b string, c int)",
         {{"1", "x", "7"}, {"1", "x", "8"}, {N, "w", "9"}}},
        {"fulljoin(R, S)",
         fullJoin,
         kR,
         kS,
         "(a int, b string, c int)",
         {{"1", "x", "7"}, {"1", "x", "8"}, {"2", "y", N}, {"3", "z", N}, {N, "w", "9"}}},
        {"fulljoin(S, R)",
         fullJoin,
         kS,
         kR,
         "(b string, c int, a int)",
         {{"x", "7", "1"}, {"x", "8", "1"}, {"w", "9", N}, {"y", N, "2"}, {"z", N, "3"}}},
        {"leftjoin, empty t2",
         leftJoin,
         kR,
         makeTable("SE", {"b string", "c int"}),
         "(a int, b string, c int)",
         {{"1", "x", N}, {"2", "y", N}, {"3", "z", N}}},
        {"rightjoin, empty t1",
         rightJoin,
         kREmpty,
         kS,
         "(a int, b string, c int)",
         {{N, "x", "7"}, {N, "w", "9"}, {N, "x", "8"}}},
        {"fulljoin, both empty",
         fullJoin,
         kREmpty,
         makeTable("SE", {"b string", "c int"}),
         "(a int, b string, c int)",
         {}},
        // Without a common attribute the join is the product, named as the product names it;
        // only an empty operand leaves the other's rows without a partner.
        {"leftjoin, no common attribute",
         leftJoin,
         kR,
         kQ,
         "(R.a int, R.b string, Q.d int)",
         {{"1", "x", "5"},
          {"1", "x", "6"},
          {"2", "y", "5"},
          {"2", "y", "6"},
          {"3", "z", "5"},
          {"3", "z", "6"}}},
        {"fulljoin, no common attribute, t2 empty",
         fullJoin,
         kR,
         kQEmpty,
         "(R.a int, R.b string, QE.d int)",
         {{"1", "x", N}, {"2", "y", N}, {"3", "z", N}}},
        {"fulljoin, no common attribute, t1 empty",
         fullJoin,
         kREmpty,
         kQ,
         "(RE.a int, RE.b string, Q.d int)",
         {{N, N, "5"}, {N, N, "6"}}},
        // Two rows of t2 that differ only in a repeated attribute pad to one row.
        {"rightjoin, t2 repeats an attribute",
         rightJoin,
         kR,
         makeTable("V", {"b string", "c int", "c int"}, {{"w", "1", "2"}, {"w", "1", "3"}}),
         "(a int, b string, c int)",
         {{N, "w", "1"}}},
        // A repeated attribute of t1 takes t2's value in both places.
        {"rightjoin, t1 repeats a common attribute",
         rightJoin,
         makeTable("T", {"b string", "b string"}, {{"x", "x"}}),
         kS,
         "(b string, b string, c int)",
         {{"x", "x", "7"}, {"x", "x", "8"}, {"w", "w", "9"}}},
        // NULL is a value like any other to the natural join, as in join itself.
        {"NULL meets NULL",
         leftJoin,
         makeTableWithNulls("L", {"b string"}, {{N}, {"q"}}),
         makeTableWithNulls("M", {"b string", "c int"}, {{N, "1"}}),
         "(b string, c int)",
         {{N, "1"}, {"q", N}}},
    };
    expectCases(kCases, std::size(kCases));
}

TEST(OuterJoins, NamesTheirResults) {
    struct NameCase {
        Operator op;
        const char* named;
        const char* unnamed;
    };
    static const NameCase kCases[] = {
        {antiJoin, "antijoin(R, S)", "R"},
        {leftJoin, "leftjoin(R, S)", ""},
        {rightJoin, "rightjoin(R, S)", ""},
        {fullJoin, "fulljoin(R, S)", ""},
    };
    for (const NameCase& c : kCases) {
        EXPECT_EQ(c.op(kR, kS, true).getName(), c.named);
        EXPECT_EQ(c.op(kR, kS, false).getName(), c.unnamed) << c.named;
    }
}

}  // namespace
}  // namespace relam

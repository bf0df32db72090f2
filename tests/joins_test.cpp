/*
 * Checks join, halfJoin and tetaJoin on small fixed tables, comparing each result's schema text,
 * rows and name with expected values. Each test walks a table of cases and labels every assertion
 * so a failure names its case. The join cases also run each join unnamed and expect the same rows
 * with an empty name. The error tests capture what the call raises and check its class, function
 * signature and message with test::expectError.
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
using test::schemaOf;

// kR and kS share "b string". kQ shares nothing with kR, and kW's "b int" has kR's name but
// another type, so both joins with kR fall back to the product.
const Table kR = makeTable("R", {"a int", "b string"}, {{"1", "x"}, {"2", "y"}, {"3", "z"}});
const Table kS = makeTable("S", {"b string", "c int"}, {{"x", "7"}, {"y", "8"}, {"w", "9"}});
const Table kQ = makeTable("Q", {"d int"}, {{"5"}, {"6"}});
const Table kW = makeTable("W", {"b int", "c int"}, {{"1", "2"}});
const Table kSEmpty = makeTable("SE", {"b string", "c int"});
const Table kQEmpty = makeTable("QE", {"d int"});
// Several matches per row, to show the order: by t1's rows, then by t2's.
const Table kR2 = makeTable("R2", {"a int", "b string"}, {{"1", "x"}, {"2", "y"}, {"3", "x"}});
const Table kS2 = makeTable("S2", {"b string", "c int"}, {{"x", "9"}, {"y", "8"}, {"x", "7"}});

// One join case. schema is the text that schemaOf gives, and rows are the expected values as text,
// in order.
struct Case {
    const char* label;
    Table t1;
    Table t2;
    const char* schema;
    Rows rows;
};

TEST(Join, MatchesOnCommonAttributes) {
    // In the case with two common attributes, T1 row (1,x,1) meets T2's (c 1, a 1) rows p and r in
    // T2's order. Row (1,x,2) meets q, and row (2,x,1) meets nothing, since T2's only a 2 row has
    // c 2.
    static const Case kCases[] = {
        {"join(R, S)", kR, kS, "(a int, b string, c int)", {{"1", "x", "7"}, {"2", "y", "8"}}},
        {"join(S, R)", kS, kR, "(b string, c int, a int)", {{"x", "7", "1"}, {"y", "8", "2"}}},
        {"join(R, R)", kR, kR, "(a int, b string)", rowsOf(kR)},
        {"join(R2, S2)",
         kR2,
         kS2,
         "(a int, b string, c int)",
         {{"1", "x", "9"}, {"1", "x", "7"}, {"2", "y", "8"}, {"3", "x", "9"}, {"3", "x", "7"}}},
        {"no row matches",
         kR,
         makeTable("N", {"b string", "c int"}, {{"q", "1"}}),
         "(a int, b string, c int)",
         {}},
        {"empty t2", kR, kSEmpty, "(a int, b string, c int)", {}},
        {"empty t1", kSEmpty, kR, "(b string, c int, a int)", {}},
        {"two common attributes",
         makeTable("T1", {"a int", "b string", "c int"},
                   {{"1", "x", "1"}, {"1", "x", "2"}, {"2", "x", "1"}}),
         makeTable("T2", {"c int", "a int", "d string"},
                   {{"1", "1", "p"}, {"2", "1", "q"}, {"1", "1", "r"}, {"2", "2", "s"}}),
         "(a int, b string, c int, d string)",
         {{"1", "x", "1", "p"}, {"1", "x", "1", "r"}, {"1", "x", "2", "q"}}},
        // Same table name on both sides: values must come from each side's own positions.
        {"same table names",
         makeTable("R", {"a int", "b string"}, {{"1", "x"}, {"2", "y"}}),
         makeTable("R", {"b string", "c int"}, {{"y", "5"}, {"x", "6"}}),
         "(a int, b string, c int)",
         {{"1", "x", "6"}, {"2", "y", "5"}}},
        // A repeated attribute of t2 appears once, with its first value.
        {"t2 repeats an attribute",
         makeTable("A", {"a int"}, {{"1"}}),
         makeTable("B", {"a int", "c int", "c int"}, {{"1", "2", "3"}, {"1", "2", "4"}}),
         "(a int, c int)",
         {{"1", "2"}}},
        // The common b is t2's second column, the one of the same type.
        {"common attribute found by type and name",
         makeTable("A", {"b string"}, {{"x"}}),
         makeTable("B", {"b int", "b string"}, {{"1", "x"}, {"2", "y"}, {"x", "z"}}),
         "(b string, b int)",
         {{"x", "1"}}},
        // Without common attributes the join is the product.
        {"join(R, Q)",
         kR,
         kQ,
         "(R.a int, R.b string, Q.d int)",
         {{"1", "x", "5"},
          {"1", "x", "6"},
          {"2", "y", "5"},
          {"2", "y", "6"},
          {"3", "z", "5"},
          {"3", "z", "6"}}},
        {"join(R, W): b differs in type",
         kR,
         kW,
         "(R.a int, R.b string, W.b int, W.c int)",
         {{"1", "x", "1", "2"}, {"2", "y", "1", "2"}, {"3", "z", "1", "2"}}},
        {"no common attributes, empty t2", kR, kQEmpty, "(R.a int, R.b string, QE.d int)", {}},
    };
    // Each case runs twice. The named join must be called "join(t1, t2)", and the unnamed one must
    // be called "" and give the same rows.
    for (const auto& c : kCases) {
        Table j = join(c.t1, c.t2, true);
        EXPECT_EQ(schemaOf(j), c.schema) << c.label;
        EXPECT_EQ(rowsOf(j), c.rows) << c.label;
        EXPECT_EQ(j.getName(), "join(" + c.t1.getName() + ", " + c.t2.getName() + ")") << c.label;
        Table unnamed = join(c.t1, c.t2, false);
        EXPECT_EQ(unnamed.getName(), "") << c.label;
        EXPECT_EQ(rowsOf(unnamed), c.rows) << c.label;
    }
}

// A half join keeps t1's schema and each t1 row that has at least one match, once. This holds even
// when kR2's rows match twice in kS2.
TEST(HalfJoin, KeepsT1RowsThatMatch) {
    static const Case kCases[] = {
        {"halfjoin(R, S)", kR, kS, "(a int, b string)", {{"1", "x"}, {"2", "y"}}},
        {"halfjoin(S, R)", kS, kR, "(b string, c int)", {{"x", "7"}, {"y", "8"}}},
        {"halfjoin(R, R)", kR, kR, "(a int, b string)", rowsOf(kR)},
        {"several matches give one row", kR2, kS2, "(a int, b string)", rowsOf(kR2)},
        {"no row matches", kS2, makeTable("N", {"b string"}, {{"q"}}), "(b string, c int)", {}},
        {"empty t2", kR, kSEmpty, "(a int, b string)", {}},
        // Without common attributes the join is the product, with qualified names.
        {"halfjoin(R, Q)", kR, kQ, "(R.a int, R.b string)", rowsOf(kR)},
        {"halfjoin(R, QE)", kR, kQEmpty, "(R.a int, R.b string)", {}},
        // The check matches the second R.x.y at t2's own R.x.y, so that value is read.
        {"repeated qualified names",
         makeTable("R", {"x.y int", "x.y string"}, {{"1", "p"}}),
         makeTable("R.x", {"y int"}, {{"7"}}),
         "(R.x.y int, R.x.y int)",
         {{"1", "7"}}},
    };
    for (const auto& c : kCases) {
        // Builds the comma-separated names of the result's attributes, which the expected name
        // quotes after the inner join's name.
        std::string names;
        Table h = halfJoin(c.t1, c.t2, true);
        for (const Attribute& a : h.schema().entries())
            names += (names.empty() ? "" : ",") + a.getSecond();
        EXPECT_EQ(schemaOf(h), c.schema) << c.label;
        EXPECT_EQ(rowsOf(h), c.rows) << c.label;
        EXPECT_EQ(h.getName(),
                  "projection(join(" + c.t1.getName() + ", " + c.t2.getName() + "), " + names + ")")
            << c.label;
        // The flag does not change a half join's name: both calls give the projection's name.
        EXPECT_EQ(halfJoin(c.t1, c.t2, false).getName(), h.getName()) << c.label;
    }
}

// halfJoin raises the projection's own error, so the expected function is pro's signature, not
// halfJoin's.
TEST(HalfJoin, RaisesWhatTheProjectionRefuses) {
    const Table same_name_two_types = makeTable("A", {"a int", "a string"}, {{"1", "x"}});
    // A table with no attributes and one empty row; projecting onto an empty name list is refused
    // as well.
    const Table no_attributes = makeTable("Z", {}, {{}});
    static const struct {
        const char* label;
        const Table* t1;
        const Table* t2;
    } kCases[] = {
        {"a name with two types", &same_name_two_types, &kR},
        {"a name with two types, no common attribute", &same_name_two_types, &kQ},
        {"no attributes", &no_attributes, &kR},
    };
    for (const auto& c : kCases) {
        test::expectError(test::raised([&] { halfJoin(*c.t1, *c.t2, true); }), "TableAction",
                          "Table pro(const Table&, std::list<std::string>&, bool = true)",
                          "The new schema isn't part of the table's schema.", c.label);
    }
}

// A teta join keeps the product's qualified schema and only the rows that pass the condition. For
// "not (R.b = S.b or S.c < 9) and R.a < 3", only S's row (w, 9) passes the inner not, and R.a < 3
// keeps R's first two rows.
TEST(TetaJoin, SelectsFromTheProductAndKeepsEveryAttribute) {
    static const struct {
        const char* condition;
        Rows rows;
    } kCases[] = {
        {"R.b = S.b", {{"1", "x", "x", "7"}, {"2", "y", "y", "8"}}},
        {"R.a >= 3 and S.c > 8", {{"3", "z", "w", "9"}}},
        {"not (R.b = S.b or S.c < 9) and R.a < 3", {{"1", "x", "w", "9"}, {"2", "y", "w", "9"}}},
        {"R.a = 4", {}},
        {"",
         {{"1", "x", "x", "7"},
          {"1", "x", "y", "8"},
          {"1", "x", "w", "9"},
          {"2", "y", "x", "7"},
          {"2", "y", "y", "8"},
          {"2", "y", "w", "9"},
          {"3", "z", "x", "7"},
          {"3", "z", "y", "8"},
          {"3", "z", "w", "9"}}},
    };
    for (const auto& c : kCases) {
        Table t = tetaJoin(kR, kS, c.condition, true);
        EXPECT_EQ(schemaOf(t), "(R.a int, R.b string, S.b string, S.c int)") << c.condition;
        EXPECT_EQ(rowsOf(t), c.rows) << c.condition;
        std::string name =
            std::string("projection(select(product(R, S), ") + c.condition + "), R.a,R.b,S.b,S.c)";
        EXPECT_EQ(t.getName(), name) << c.condition;
        // As with the half join, the name does not depend on the flag.
        EXPECT_EQ(tetaJoin(kR, kS, c.condition, false).getName(), name) << c.condition;
    }
    // An empty condition selects every row of the product.
    EXPECT_EQ(rowsOf(tetaJoin(kR, kS, "", true)), rowsOf(product(kR, kS, true)));
}

// join(Q, W) has no common attribute, so its names come qualified by "join(Q, W)", a name that
// holds a comma and a space. tetaJoin must still list each such name whole in its projection.
TEST(TetaJoin, TakesQualifiedNamesWhole) {
    // No common attribute: the inner join qualifies its names, and its name holds a comma.
    Table inner = join(kQ, kW, true);
    Table t = tetaJoin(kR, inner, "R.a = 1", true);
    EXPECT_EQ(schemaOf(t),
              "(R.a int, R.b string, join(Q, W).Q.d int, join(Q, W).W.b int, "
              "join(Q, W).W.c int)");
    EXPECT_EQ(rowsOf(t), (Rows{{"1", "x", "5", "1", "2"}, {"1", "x", "6", "1", "2"}}));
    EXPECT_EQ(t.getName(),
              "projection(select(product(R, join(Q, W)), R.a = 1), "
              "R.a,R.b,join(Q, W).Q.d,join(Q, W).W.b,join(Q, W).W.c)");

    Table rr = tetaJoin(kR, kR, "", true);
    EXPECT_EQ(rowsOf(rr), rowsOf(product(kR, kR, true)));
}

// The checks run in order. In "selection first" the operands would also fail the projection, but
// the selection's unknown attribute is what gets raised.
TEST(TetaJoin, RaisesTheSelectionsErrorsBeforeTheProjections) {
    const char* const kSelect = "Table select(const Table&, std::string, bool = true)";
    const char* const kPro = "Table pro(const Table&, std::list<std::string>&, bool = true)";
    // Same table name, same attribute name, two types: the projection's names cannot say
    // which R.a is which, so it refuses the list.
    const Table left = makeTable("R", {"a int"}, {{"1"}});
    const Table right = makeTable("R", {"a string"}, {{"1"}});
    // No attributes on either side: an empty condition passes the selection, and the projection
    // then refuses the empty list.
    const Table bare = makeTable("Z", {});
    static const struct {
        const char* label;
        const Table* t1;
        const Table* t2;
        const char* condition;
        const char* function;
        const char* reason;
    } kCases[] = {
        {"unknown attribute", &kR, &kS, "b = 'x'", kSelect, "Unknown attribute: 'b'!"},
        {"invalid condition", &kR, &kS, "R.a =", kSelect, "Invalid condition: 'R.a ='!"},
        {"selection first", &left, &right, "zz = 1", kSelect, "Unknown attribute: 'zz'!"},
        {"a name on both sides", &left, &right, "R.a = 1", kSelect,
         "Ambiguous attribute: 'R.a'! Rename an operand to tell them apart."},
        {"ambiguous names", &left, &right, "", kPro,
         "The new schema isn't part of the table's schema."},
        {"no attributes", &bare, &bare, "", kPro,
         "The new schema isn't part of the table's schema."},
    };
    // raised runs the call and returns what it throws. expectError then compares the class,
    // function and reason, and labels any failure with the case.
    for (const auto& c : kCases) {
        test::expectError(test::raised([&] { tetaJoin(*c.t1, *c.t2, c.condition, true); }),
                          "TableAction", c.function, c.reason, c.label);
    }
}

}  // namespace
}  // namespace relam

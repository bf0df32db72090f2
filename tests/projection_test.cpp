/*
 * Checks projection, whose text of comma-separated names must list attributes of the table
 * exactly, once each and in the schema's order, and keeps each distinct reduced row in the order
 * it first appears. It also checks pro, the list form that takes names whole, projecting the
 * product of a table with itself, where qualified names repeat, and rename. Refusals from the text
 * form carry pro's signature, so both forms report through pro.
 */
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "relam/operators/tableaction.h"
#include "tablemaker.h"

namespace relam {
namespace {

using test::makeTable;
using test::Rows;
using test::rowsOf;
using test::schemaOf;

// Text-form refusals also name this signature.
const char* const kPro = "Table pro(const Table&, std::list<std::string>&, bool = true)";
const char* const kRefused = "The new schema isn't part of the table's schema.";

const Table kR = makeTable("R", {"a int", "b string", "c int"},
                           {{"1", "x", "5"}, {"2", "y", "5"}, {"1", "z", "5"}});

TEST(Projection, KeepsDistinctReducedRowsInOrder) {
    static const struct {
        const char* text;
        const char* schema;
        Rows rows;
    } kCases[] = {
        {"a,c", "(a int, c int)", {{"1", "5"}, {"2", "5"}}},
        {"a,b,c", "(a int, b string, c int)", {{"1", "x", "5"}, {"2", "y", "5"}, {"1", "z", "5"}}},
        {"c", "(c int)", {{"5"}}},
        {"b", "(b string)", {{"x"}, {"y"}, {"z"}}},
        {"a,c,", "(a int, c int)", {{"1", "5"}, {"2", "5"}}},  // a trailing "," adds no name
    };
    for (const auto& c : kCases) {
        Table p = projection(kR, c.text, true);
        EXPECT_EQ(schemaOf(p), c.schema) << c.text;
        EXPECT_EQ(rowsOf(p), c.rows) << c.text;
        // With the flag false, the projection keeps the operand's name "R", where a product gets
        // an empty one.
        EXPECT_EQ(p.getName(), std::string("projection(R, ") + c.text + ")") << c.text;
        EXPECT_EQ(projection(kR, c.text, false).getName(), "R") << c.text;
    }
}

TEST(Projection, RefusesWhatIsNotPartOfTheSchema) {
    static const char* const kTexts[] = {
        "c,a",   // another order
        "a,d",   // unknown name
        "a,a",   // a name twice
        "a, c",  // " c" is not c
        "",      // no names
        ",",     // one empty name
        "a,,c",  // an empty name between
        "A",
    };
    for (const char* text : kTexts) {
        test::expectError(test::raised([&] { projection(kR, text, true); }), "TableAction", kPro,
                          kRefused, text);
    }
}

TEST(Projection, TableWithoutRowsGivesNewSchemaWithoutRows) {
    // With no rows, only the schema is reduced.
    Table p = projection(makeTable("E", {"a int", "b string"}), "b", true);
    EXPECT_EQ(schemaOf(p), "(b string)");
    EXPECT_EQ(p.getRowNumber(), 0);
    EXPECT_EQ(p.getName(), "projection(E, b)");
}

TEST(Projection, ListFormTakesNamesWhole) {
    // The first attribute's name holds a comma, which only the list form can match.
    Table t = makeTable("J", {"join(B, C).x int", "y int"}, {{"1", "2"}});
    std::list<std::string> names{"join(B, C).x"};
    Table p = pro(t, names, true);
    EXPECT_EQ(schemaOf(p), "(join(B, C).x int)");
    EXPECT_EQ(rowsOf(p), (Rows{{"1"}}));
    EXPECT_EQ(p.getName(), "projection(J, join(B, C).x)");
    EXPECT_EQ(pro(t, names, false).getName(), "J");
    // The text form cuts the same name at its comma.
    test::expectError(test::raised([&] { projection(t, "join(B, C).x", true); }), "TableAction",
                      kPro, kRefused);
    // An empty list is refused, as the empty text is.
    std::list<std::string> none;
    test::expectError(test::raised([&] { pro(t, none, true); }), "TableAction", kPro, kRefused);
}

// With the names of product(R,R), each value must come from the position the check matched,
// not from the first attribute of its name.
TEST(Projection, RepeatedNamesReadTheirOwnPositions) {
    Table r = makeTable("R", {"a int", "b string"}, {{"1", "x"}, {"2", "y"}});
    // rr has the columns R.a, R.b, R.a, R.b, and its rows put each of r's rows before each of r's
    // rows.
    Table rr = product(r, r, true);
    Table all = projection(rr, "R.a,R.b,R.a,R.b", true);
    EXPECT_EQ(schemaOf(all), "(R.a int, R.b string, R.a int, R.b string)");
    EXPECT_EQ(rowsOf(all), rowsOf(rr));
    EXPECT_EQ(all.getName(), "projection(product(R, R), R.a,R.b,R.a,R.b)");

    // The second "R.b" matches the fourth column, the right copy's b, so the row (1,x,2,y) gives
    // (1,x,y), not (1,x,x).
    Table left_a_right_b = projection(rr, "R.a,R.b,R.b", true);
    EXPECT_EQ(rowsOf(left_a_right_b),
              (Rows{{"1", "x", "x"}, {"1", "x", "y"}, {"2", "y", "x"}, {"2", "y", "y"}}));
}

TEST(Rename, CopiesUnderTheNewName) {
    // Every name, the empty one included, is taken as given under either flag, and schema and rows
    // are unchanged.
    for (const char* name : {"S", "", "result"}) {
        for (bool l : {true, false}) {
            Table t = rename(kR, name, l);
            EXPECT_EQ(t.getName(), name);
            EXPECT_EQ(schemaOf(t), schemaOf(kR));
            EXPECT_EQ(rowsOf(t), rowsOf(kR));
        }
    }
    // The operand keeps its own name, so rename works on a copy.
    EXPECT_EQ(kR.getName(), "R");
}

}  // namespace
}  // namespace relam

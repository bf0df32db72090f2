/*
 * Tests Table as a set of rows kept in order of first arrival. setRow drops equal rows and refuses
 * rows whose width differs from the schema, and removeRow takes out an equal row while later rows
 * close up behind it. Table::Loader instead takes rows in bulk and drops repeats in finish. Each
 * test builds a table from abSchema and makeRow, then reads it back through rowsOf so that whole
 * contents compare in one assertion, while expectRaises checks each error's source, signature and
 * message.
 */
#include "relam/model/table.h"

#include <gtest/gtest.h>

#include <sstream>

#include "exception.h"
#include "tablemaker.h"

using relam::Attribute;
using relam::Attributes;
using relam::Data;
using relam::Row;
using relam::Table;
using relam::test::expectRaises;
using relam::test::makeRow;

namespace {

// Two columns, int a then string b; the first test compares the stored schema with a fresh call,
// so Attributes are compared by value.
Attributes abSchema() {
    return Attributes({Attribute("int", "a"), Attribute("string", "b")});
}

// Rows of t in order, each as "v1|v2|...".
std::vector<std::string> rowsOf(const Table& t) {
    std::vector<std::string> out;
    for (int i = 0; i < t.getRowNumber(); ++i) {
        Row r = t.getRow(i);
        std::string text;
        for (int c = 0; c < r.getSize(); ++c)
            text += (c ? "|" : "") + std::string(r.getElementAt(c).textValue());
        out.push_back(text);
    }
    return out;
}

}  // namespace

TEST(TableTest, NewTableHasItsSchemaAndNoRows) {
    Table t("R", abSchema());
    EXPECT_EQ(t.getName(), "R");
    EXPECT_EQ(t.getAttributes(), abSchema());
    EXPECT_EQ(t.getColumnNumber(), 2);
    EXPECT_EQ(t.getRowNumber(), 0);
    // An empty name is accepted and read back as is.
    t.setName("");
    EXPECT_EQ(t.getName(), "");
}

TEST(TableTest, RowsAreASetInOrderOfArrival) {
    Table t("R", abSchema());
    t.setRow(makeRow({"1", "x"}));
    // Four calls but two distinct rows: each repeat of "1|x" is dropped, and the first one keeps
    // its place ahead of "1|y", even when a repeat arrives last.
    t.setRow(makeRow({"1", "x"}));
    t.setRow(makeRow({"1", "y"}));
    t.setRow(makeRow({"1", "x"}));
    EXPECT_EQ(rowsOf(t), (std::vector<std::string>{"1|x", "1|y"}));
}

TEST(TableTest, RefusesRowsOfTheWrongWidth) {
    Table t("R", abSchema());
    // Too narrow, too wide and the zero-width Row all get the same error, and none of them leaves
    // a row behind.
    for (const Row& bad : {makeRow({"1"}), makeRow({"1", "x", "z"}), Row()}) {
        expectRaises([&] { t.setRow(bad); }, "Table", "void setRow(Row&)",
                     "This row cant be part of this table!");
    }
    EXPECT_EQ(t.getRowNumber(), 0);
}

// A load appends rows unchecked across several chunks and hands the table out without its
// repeats, each row where it first came, as a set like any other.
TEST(TableTest, LoaderDropsRepeatsWhenItFinishes) {
    Table::Loader loader("R", abSchema());
    // The reserve of 10 is far below the 60000 rows appended, so appending has to grow past it.
    loader.reserve(10);
    std::vector<std::string> expected;
    for (int i = 0; i < 60000; ++i) {
        // For i = 1500, 1500 % 1000 = 500, so the key is 1500 % 500 = 0, a repeat of row 0; for i
        // = 1499 the key stays 1499, which leaves 60 blocks of 500, or 30000 distinct keys.
        int key = i % 1000 < 500 ? i : i % 500;  // the second half of each thousand repeats
        std::vector<Data> row = {Data(std::to_string(key)), Data("b")};
        loader.append(row);
        // Only a key equal to its index is new, so expected lists each first arrival in order.
        if (key == i) expected.push_back(std::to_string(i) + "|b");
    }
    Table t = loader.finish();
    EXPECT_EQ(t.getName(), "R");
    EXPECT_EQ(rowsOf(t), expected);
    // After finish the table is an ordinary set again, and adding row 0 once more leaves the count
    // unchanged.
    t.setRow(makeRow({"0", "b"}));
    EXPECT_EQ(t.getRowNumber(), static_cast<int>(expected.size()));
}

TEST(TableTest, LoaderRefusesRowsOfTheWrongWidth) {
    Table::Loader loader("R", abSchema());
    std::vector<Data> good = {Data("1"), Data("x")};
    loader.append(good);
    // Widths 0, 1 and 3 surround the schema's 2, and the Loader's error carries setRow's source
    // and signature.
    for (std::size_t width : {0, 1, 3}) {
        std::vector<Data> bad(width, Data("1"));
        expectRaises([&] { loader.append(bad); }, "Table", "void setRow(Row&)",
                     "This row cant be part of this table!");
    }
    EXPECT_EQ(rowsOf(loader.finish()), std::vector<std::string>({"1|x"}));
}

TEST(TableTest, ReadsRowsAndValuesByPositionAndName) {
    // Two attributes named a, with different types, test lookup by name when a name repeats.
    Table t("R",
            Attributes({Attribute("int", "a"), Attribute("string", "b"), Attribute("real", "a")}));
    t.setRow(makeRow({"1", "x", "first"}));
    t.setRow(makeRow({"2", "y", "second"}));
    EXPECT_EQ(t.getRow(1), makeRow({"2", "y", "second"}));
    EXPECT_EQ(t.getElementAt(0, "b"), Data("x"));
    EXPECT_EQ(t.getElementAt(1, "a"), Data("2")) << "the first attribute of a name wins";

    // Row indexes are checked at both ends: -1, and 2, one past the last of two rows.
    for (int bad : {-1, 2}) {
        expectRaises([&] { t.getRow(bad); }, "Table", "Row getRow(int)",
                     "No such row in this table!");
    }
    expectRaises([&] { t.getElementAt(0, "z"); }, "Table",
                 "Data getElementAt(int, std::string) const", "No such Row in this table: 'z'!");
    // A bad row index reached through getElementAt is reported by Column, not by Table as getRow
    // does.
    expectRaises([&] { t.getElementAt(5, "a"); }, "Column", "Data& operator[](int)",
                 "No element found at requested position.");
    expectRaises([&] { t.getElementAt(-1, "a"); }, "Column", "Data& operator[](int)",
                 "No element found at requested position.");
}

TEST(TableTest, RemoveRowTakesOutOnlyTheEqualRow) {
    Table t("R", abSchema());
    for (const char* v : {"1", "2", "3", "4"}) t.setRow(makeRow({v, "x"}));
    t.removeRow(makeRow({"2", "x"}));
    t.removeRow(makeRow({"9", "x"}));  // absent: nothing happens
    t.removeRow(makeRow({"1"}));       // other width: nothing happens
    EXPECT_EQ(rowsOf(t), (std::vector<std::string>{"1|x", "3|x", "4|x"}));

    // A removed row may come back; it is then the last row.
    t.setRow(makeRow({"2", "x"}));
    // Removing the first row moves the others up, so the re-added row 2 ends last, at index 2.
    t.removeRow(makeRow({"1", "x"}));
    EXPECT_EQ(rowsOf(t), (std::vector<std::string>{"3|x", "4|x", "2|x"}));
    EXPECT_EQ(t.getElementAt(2, "a"), Data("2"));
}

TEST(TableTest, ManyRemovalsKeepTheSurvivorsInOrder) {
    Table t("R", abSchema());
    const int n = 5000;
    for (int i = 0; i < n; ++i) t.setRow(makeRow({std::to_string(i).c_str(), "v"}));
    // Every even key goes, leaving 2500 odd keys where survivor i holds 2i+1; index 3, for
    // example, holds 7.
    for (int i = 0; i < n; i += 2) t.removeRow(makeRow({std::to_string(i).c_str(), "v"}));
    ASSERT_EQ(t.getRowNumber(), n / 2);
    for (int i = 0; i < n / 2; ++i) {
        ASSERT_EQ(t.getElementAt(i, "a"), Data(std::to_string(2 * i + 1))) << "row " << i;
    }
    // The index still knows every survivor and none of the removed rows.
    for (int i = 0; i < n; ++i) {
        // Only the 2500 even keys are new and they go after the survivors, so key 0 lands at index
        // n / 2 = 2500.
        t.setRow(makeRow({std::to_string(i).c_str(), "v"}));
    }
    EXPECT_EQ(t.getRowNumber(), n);
    EXPECT_EQ(t.getElementAt(n / 2, "a"), Data("0"));
}

TEST(TableTest, CopiesAreIndependent) {
    Table source("R", abSchema());
    source.setRow(makeRow({"1", "x"}));
    Table copy(source);
    // It starts with another name and an empty schema, so assignment has to replace the name and
    // schema as well as the rows.
    Table assigned("other", Attributes());
    assigned = source;

    // Changes made after copying must not reach the other tables.
    source.setRow(makeRow({"2", "y"}));
    source.removeRow(makeRow({"1", "x"}));
    copy.setRow(makeRow({"3", "z"}));

    EXPECT_EQ(rowsOf(source), (std::vector<std::string>{"2|y"}));
    EXPECT_EQ(rowsOf(copy), (std::vector<std::string>{"1|x", "3|z"}));
    EXPECT_EQ(rowsOf(assigned), (std::vector<std::string>{"1|x"}));
    EXPECT_EQ(assigned.getName(), "R");

    // Assigning a table to itself through a reference leaves its rows intact.
    Table& self = assigned;
    assigned = self;
    EXPECT_EQ(rowsOf(assigned), (std::vector<std::string>{"1|x"}));
}

TEST(TableTest, TableWithoutColumnsHoldsAtMostTheEmptyRow) {
    Table t("E", Attributes());
    EXPECT_EQ(t.getRowNumber(), 0);
    // Only the zero-width row fits an empty schema, and as in any set it is held once.
    t.setRow(Row());
    t.setRow(Row());
    EXPECT_EQ(t.getRowNumber(), 1);
    EXPECT_EQ(t.getRow(0), Row());
    expectRaises([&] { t.setRow(makeRow({"1"})); }, "Table", "void setRow(Row&)",
                 "This row cant be part of this table!");
    t.removeRow(Row());
    EXPECT_EQ(t.getRowNumber(), 0);
}

TEST(TableTest, RendersHeadingRowsAndEmptyLine) {
    Table t("result", abSchema());
    t.setRow(makeRow({"1", " red"}));
    t.setRow(makeRow({"2", "green"}));
    std::ostringstream out;
    // Each table prints a heading name(attribute type, ...), then one line per row with values
    // joined by ", ", then a blank line; a value's leading blank is kept, giving "1,  red".
    out << t << Table("empty", Attributes()) << Table("solo", Attributes({Attribute("int", "a")}));
    EXPECT_EQ(out.str(),
              "result(a int, b string)\n1,  red\n2, green\n\n"
              "empty()\n\n"
              "solo(a int)\n\n");
}

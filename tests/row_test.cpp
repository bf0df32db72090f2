/*
 * Tests Row and Column. Reading a position is bounds-checked on both sides and raises an Exception
 * that names its source, function and message. Rows compare equal position by position,
 * concatenate without changing either operand, and copy independently. A row is written as its
 * values joined by ", ".
 */
#include "relam/model/row.h"

#include <gtest/gtest.h>

#include <sstream>

#include "exception.h"
#include "relam/model/column.h"
#include "tablemaker.h"

using relam::Column;
using relam::Data;
using relam::Row;
using relam::test::makeRow;

TEST(RowTest, ReadsByPositionAndRefusesBadPositions) {
    Row r = makeRow({"a", "b", "c"});
    EXPECT_EQ(r.getSize(), 3);
    EXPECT_EQ(r.getElementAt(0), Data("a"));
    EXPECT_EQ(r.getElementAt(2), Data("c"));
    // For three elements, -1 and 3 are the first bad positions below and above the valid range.
    for (int bad : {-1, 3}) {
        try {
            r.getElementAt(bad);
            ADD_FAILURE() << "position " << bad << " was accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.getSource(), "Row");
            EXPECT_EQ(e.getFunction(), "Data& getElementAt(int)");
            EXPECT_EQ(e.getMessage(), "No element found at requested position.");
        }
    }
    // An empty row has no valid position, not even 0.
    EXPECT_THROW(Row().getElementAt(0), Exception);
}

TEST(RowTest, EqualityComparesEveryPositionInOrder) {
    struct Case {
        const char* what;
        Row a;
        Row b;
        bool equal;
    };
    // A prefix of a row is not equal to the row, so size counts as well as values. Two empty rows
    // are equal.
    static const Case cases[] = {
        {"same values", makeRow({"a", "b"}), makeRow({"a", "b"}), true},
        {"other order", makeRow({"a", "b"}), makeRow({"b", "a"}), false},
        {"prefix", makeRow({"a"}), makeRow({"a", "b"}), false},
        {"empty rows", Row(), Row(), true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.what;
}

TEST(RowTest, ConcatenationLeavesOperandsUnchanged) {
    Row left = makeRow({"1", "x"});
    Row right = makeRow({"7"});
    EXPECT_EQ(left + right, makeRow({"1", "x", "7"}));
    // The empty row is the identity for +, on either side.
    EXPECT_EQ(left + Row(), left);
    EXPECT_EQ(Row() + left, left);
    EXPECT_EQ(left, makeRow({"1", "x"}));
    EXPECT_EQ(right, makeRow({"7"}));
}

TEST(RowTest, CopyIsIndependent) {
    Row source = makeRow({"a"});
    Row copy = source;
    copy.pushBack(Data("b"));
    EXPECT_EQ(source.getSize(), 1);
    EXPECT_EQ(copy.getSize(), 2);
}

TEST(RowTest, RendersValuesSeparatedByCommaAndBlank) {
    std::ostringstream out;
    // Expected: "1" then ", " then " red", where the value's own leading blank is kept, then ", "
    // and the empty value. The empty row writes nothing between the bars.
    out << makeRow({"1", " red", ""}) << '|' << Row() << '|' << makeRow({"solo"});
    EXPECT_EQ(out.str(), "1,  red, ||solo");
}

TEST(ColumnTest, ReadsByPositionAndRefusesBadPositions) {
    Column c("a");
    c.pushBack(Data("1"));
    c.pushBack(Data("2"));
    c.pushBack(Data("3"));
    EXPECT_EQ(c.getSize(), 3);
    EXPECT_EQ(c[0], Data("1"));
    EXPECT_EQ(c[2], Data("3"));
    for (int bad : {-1, 3}) {
        try {
            c[bad];
            ADD_FAILURE() << "position " << bad << " was accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.getSource(), "Column");
            // Column raises the same message from its operator[].
            EXPECT_EQ(e.getFunction(), "Data& operator[](int)");
            EXPECT_EQ(e.getMessage(), "No element found at requested position.");
        }
    }
    EXPECT_THROW(Column("empty")[0], Exception);

    // A column copy grows on its own, and the source keeps its three values.
    Column copy = c;
    copy.pushBack(Data("4"));
    EXPECT_EQ(c.getSize(), 3);
}

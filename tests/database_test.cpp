/*
 * Checks how Database finds tables by name, how a result or an assigned table hides input tables
 * of the same name, that stored tables are copies reached through references that stay put, and
 * how SafePointer counts the shares of the object it owns. Every table comes from oneRowTable, so
 * the single value a lookup returns shows which of several same-named tables won. The SafePointer
 * tests watch a counting type to see the exact call at which the owned object is destroyed.
 */
#include "relam/model/database.h"

#include <gtest/gtest.h>

#include "exception.h"
#include "safepointer.h"

using relam::Attribute;
using relam::Attributes;
using relam::Data;
using relam::Database;
using relam::Row;
using relam::Table;

namespace {

// One string attribute "v" and one row, so getElementAt(0, "v") tells apart tables that share a
// name.
Table oneRowTable(const std::string& name, const std::string& value) {
    Table t(name, Attributes({Attribute("string", "v")}));
    Row r;
    r.pushBack(Data(value));
    t.setRow(r);
    return t;
}

}  // namespace

TEST(DatabaseTest, LooksTablesUpByExactNameFirstAddedWins) {
    Database db;
    db.addTable(oneRowTable("A", "first A"));
    db.addTable(oneRowTable("B", "b"));
    db.addTable(oneRowTable("A", "second A"));
    // Three tables are counted although two share the name "A", so a duplicate name is kept rather
    // than refused or replaced.
    EXPECT_EQ(db.getTableNumber(), 3);
    EXPECT_EQ(db.getTableNamed("B").getElementAt(0, "v"), Data("b"));
    // The lookup is repeated so that an earlier lookup is shown to leave the answer unchanged: the
    // first table added under a name wins each time.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(db.getTableNamed("A").getElementAt(0, "v"), Data("first A"));
    }
    // findTable answers a missing name with a null pointer, where getTableNamed raises.
    EXPECT_EQ(db.findTable("missing"), nullptr);
}

TEST(DatabaseTest, TheResultTakesTheNameResultOverAnInputTable) {
    Database db;
    db.addTable(oneRowTable("result", "input"));
    EXPECT_EQ(db.getTableNamed("result").getElementAt(0, "v"), Data("input"));
    // addResult files the table under "result" whatever its own name; the count of 2 shows the
    // input table named "result" is kept, only hidden.
    db.addResult(oneRowTable("anything", "answer"));
    EXPECT_EQ(db.getTableNumber(), 2);
    EXPECT_EQ(db.getTableNamed("result").getName(), "result");
    EXPECT_EQ(db.getTableNamed("result").getElementAt(0, "v"), Data("answer"));
    // A table added later under that name does not take it back.
    db.addTable(oneRowTable("result", "later"));
    EXPECT_EQ(db.getTableNamed("result").getElementAt(0, "v"), Data("answer"));
    // A second result replaces the first under the name "result".
    db.addResult(oneRowTable("result", "second answer"));
    EXPECT_EQ(db.getTableNamed("result").getElementAt(0, "v"), Data("second answer"));
}

TEST(DatabaseTest, MissingNameRaisesWithTheName) {
    Database db;
    db.addTable(oneRowTable("A", "a"));
    // Each name differs from "A" only by letter case or a trailing blank, or is empty, so the
    // match is exact; each miss raises from "Database" and quotes the asked name.
    for (const char* name : {"b", "a", "A ", ""}) {
        try {
            db.getTableNamed(name);
            ADD_FAILURE() << "found '" << name << "'";
        } catch (const Exception& e) {
            EXPECT_EQ(e.getSource(), "Database");
            EXPECT_EQ(e.getFunction(), "const Table& getTableNamed(std::string)");
            EXPECT_EQ(e.getMessage(), std::string("There is no table named: '") + name + "'!");
        }
    }
}

TEST(DatabaseTest, StoresCopiesAndHandsOutReferences) {
    Database db;
    Table t = oneRowTable("A", "a");
    db.addTable(t);
    Table& stored = db.getTableNamed("A");
    // Renaming the local table after adding it leaves "A" findable with its row, so addTable
    // stored its own copy.
    t.setName("changed");
    EXPECT_EQ(db.getTableNamed("A").getRowNumber(), 1);

    Row r;
    r.pushBack(Data("b"));
    // setRow adds a row to the stored table through the reference, taking it from one row to two.
    stored.setRow(r);
    // References stay valid while more tables arrive.
    for (int i = 0; i < 100; ++i) db.addTable(oneRowTable("T" + std::to_string(i), "x"));
    // The same address after 100 more additions shows stored tables keep their place as the
    // database grows.
    EXPECT_EQ(&db.getTableNamed("A"), &stored);
    EXPECT_EQ(db.getTableNamed("A").getRowNumber(), 2);
}

namespace {

// Counts how many live instances exist, to watch the handle destroy its object.
struct Counted {
    // Live Counted objects: the constructor raises it and the destructor lowers it. It is shared
    // by every test here, so each must end where it began.
    static int alive;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};
int Counted::alive = 0;

}  // namespace

TEST(SafePointerTest, DestroysTheObjectWithTheLastShare) {
    {
        // A default-made handle creates its object at once with one share; two usePointer calls
        // make 3, and only the third freePointer brings it to 0 and destroys the object.
        SafePointer<Counted> handle;
        EXPECT_EQ(Counted::alive, 1);
        EXPECT_EQ(handle.getCount(), 1);
        handle.usePointer();
        handle.usePointer();
        EXPECT_EQ(handle.getCount(), 3);
        handle.freePointer();
        handle.freePointer();
        EXPECT_EQ(Counted::alive, 1);
        handle.freePointer();
        EXPECT_EQ(handle.getCount(), 0);
        EXPECT_EQ(Counted::alive, 0);
        handle.freePointer();  // one return too many changes nothing
        EXPECT_EQ(handle.getCount(), 0);
    }
    // Leaving the scope after the count reached 0 destroys nothing more.
    EXPECT_EQ(Counted::alive, 0);
}

TEST(SafePointerTest, GivesTheSameObjectForItsWholeLife) {
    SafePointer<Database> handle;
    handle.getData().setName("Velmorand_2006_osz");
    handle.usePointer();
    EXPECT_EQ(&handle.getData(), &handle.getData());
    EXPECT_EQ(handle.getData().getName(), "Velmorand_2006_osz");
    // The two returns balance the share the handle started with and the one taken by usePointer.
    handle.freePointer();
    handle.freePointer();
}

TEST(DatabaseTest, AnAssignmentHidesEarlierTablesAndReplacesAnEarlierAssignment) {
    Database db;
    db.addTable(oneRowTable("A", "input A"));
    db.assignTable(oneRowTable("A", "assigned A"));
    EXPECT_EQ(db.getTableNamed("A").getElementAt(0, "v"), Data("assigned A"));
    // A count of 2 shows the input "A" is kept behind the assignment.
    EXPECT_EQ(db.getTableNumber(), 2);
    // Assigning the name again keeps one assigned table, not one per assignment.
    for (int i = 0; i < 3; ++i) db.assignTable(oneRowTable("A", "again " + std::to_string(i)));
    EXPECT_EQ(db.getTableNamed("A").getElementAt(0, "v"), Data("again 2"));
    // Still 2 after three more assignments: a new assignment replaces the earlier one.
    EXPECT_EQ(db.getTableNumber(), 2);
    // An input table added later does not hide the assignment; the result does hide one.
    db.addTable(oneRowTable("A", "late input"));
    EXPECT_EQ(db.getTableNamed("A").getElementAt(0, "v"), Data("again 2"));
    db.assignTable(oneRowTable("result", "assigned result"));
    // A result hides an earlier assignment of "result", and an assignment made after it hides the
    // result in turn.
    db.addResult(oneRowTable("x", "the result"));
    EXPECT_EQ(db.getTableNamed("result").getElementAt(0, "v"), Data("the result"));
    db.assignTable(oneRowTable("result", "assigned after the result"));
    EXPECT_EQ(db.getTableNamed("result").getElementAt(0, "v"), Data("assigned after the result"));
}

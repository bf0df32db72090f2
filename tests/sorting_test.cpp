#include "relam/operators/sorting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "nulltables.h"
#include "relam/operators/tableaction.h"
#include "tablemaker.h"

namespace relam {
namespace {

using test::cellsOf;
using test::expectRaises;
using test::makeTable;
using test::makeTableWithNulls;
using test::Rows;

const char* const kSignature = "Table sort(const Table&, std::string, bool = true)";
const char* const N = test::kNullCell;

TEST(ReadSortKeys, ReadsNamesAndDirections) {
    std::vector<SortKey> keys = readSortKeys(" a , b desc,c\tasc, d  desc ,x y, desc, e DESC");
    std::vector<std::pair<std::string, bool>> read;
    for (const SortKey& k : keys) read.emplace_back(k.name, k.descending);
    EXPECT_EQ(read, (std::vector<std::pair<std::string, bool>>{{"a", false},
                                                               {"b", true},
                                                               {"c", false},
                                                               {"d", true},
                                                               {"x y", false},
                                                               {"desc", false},
                                                               {"e DESC", false}}));
}

TEST(ReadSortKeys, ReportsMissingKeys) {
    struct Case {
        const char* parameter;
        const char* reason;
    };
    static const Case kCases[] = {
        {"", "No sort key given!"},
        {" \t", "No sort key given!"},
        {"a,,b", "Empty sort key in: 'a,,b'!"},
        {"a,", "Empty sort key in: 'a,'!"},
    };
    for (const Case& c : kCases)
        expectRaises([&] { readSortKeys(c.parameter); }, "TableAction", kSignature, c.reason);
}

// Names and ranks; each rank written in two ways that are equal as numbers.
const Table kPeople = makeTableWithNulls("People", {"name string", "rank real"},
                                         {{"Dora", "10"},
                                          {"anna", "9"},
                                          {"Bela", "-1.5"},
                                          {"Csilla", N},
                                          {"Endre", "9.0"},
                                          {"Feri", "x"},
                                          {"Gabi", "010"}});

TEST(Sort, OrdersTheRowsByTheKeys) {
    struct Case {
        const char* parameter;
        Table t;
        Rows rows;
    };
    static const Case kCases[] = {
        // Bytes: capitals before small letters.
        {"name",
         kPeople,
         {{"Bela", "-1.5"},
          {"Csilla", N},
          {"Dora", "10"},
          {"Endre", "9.0"},
          {"Feri", "x"},
          {"Gabi", "010"},
          {"anna", "9"}}},
        {"name desc",
         kPeople,
         {{"anna", "9"},
          {"Gabi", "010"},
          {"Feri", "x"},
          {"Endre", "9.0"},
          {"Dora", "10"},
          {"Csilla", N},
          {"Bela", "-1.5"}}},
        // Numbers as numbers, equal ones in their order; the text after them by its bytes;
        // NULL first.
        {"rank",
         kPeople,
         {{"Csilla", N},
          {"Bela", "-1.5"},
          {"anna", "9"},
          {"Endre", "9.0"},
          {"Dora", "10"},
          {"Gabi", "010"},
          {"Feri", "x"}}},
        // Descending keeps equal rows in their order too, and puts NULL last.
        {"rank desc",
         kPeople,
         {{"Feri", "x"},
          {"Dora", "10"},
          {"Gabi", "010"},
          {"anna", "9"},
          {"Endre", "9.0"},
          {"Bela", "-1.5"},
          {"Csilla", N}}},
        {"g, v desc",
         makeTable("T", {"g int", "v int"},
                   {{"2", "1"}, {"1", "1"}, {"2", "3"}, {"1", "2"}, {"10", "0"}}),
         {{"1", "2"}, {"1", "1"}, {"2", "3"}, {"2", "1"}, {"10", "0"}}},
        {"v", makeTable("E", {"v int"}), {}},
        // A key on an attribute already sorted by changes nothing.
        {"rank, name, rank desc",
         kPeople,
         {{"Csilla", N},
          {"Bela", "-1.5"},
          {"Endre", "9.0"},
          {"anna", "9"},
          {"Dora", "10"},
          {"Gabi", "010"},
          {"Feri", "x"}}},
        // Numbers too long for a machine integer, and texts alike in their first eight bytes.
        {"v",
         makeTable("L", {"v real"},
                   {{"12345678901234567890"},
                    {"9"},
                    {"-12345678901234567890.5"},
                    {"12345678901234567889.99"},
                    {"abcdefgh2"},
                    {"abcdefgh10"},
                    {"abcdefgh"}}),
         {{"-12345678901234567890.5"},
          {"9"},
          {"12345678901234567889.99"},
          {"12345678901234567890"},
          {"abcdefgh"},
          {"abcdefgh10"},
          {"abcdefgh2"}}},
    };
    for (const Case& c : kCases) {
        Table result = sort(c.t, c.parameter, true);
        EXPECT_EQ(cellsOf(result), c.rows) << c.parameter;
        EXPECT_EQ(result.getName(), c.t.getName()) << c.parameter;
        EXPECT_EQ(result.schema(), c.t.schema()) << c.parameter;
    }
}

// Numbers and texts mixed so that "less" goes round in a circle: 2 < 10 as numbers, "10" <
// "1a" < "2" as bytes. No order fits; every row must still come out once.
TEST(Sort, KeepsEveryRowWhenTheValuesAdmitNoOrder) {
    Table t = makeTable("T", {"v string"});
    for (int i = 0; i < 200; ++i) {
        for (const char* v : {"2", "10", "1a"})
            t.setRow(test::makeRow({(v + std::to_string(i)).c_str()}));
    }
    Rows before = cellsOf(t);
    Rows after = cellsOf(sort(t, "v", true));
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
}

TEST(Sort, ReportsUnknownAttributes) {
    expectRaises([] { sort(kPeople, "name, age desc", true); }, "TableAction", kSignature,
                 "Unknown attribute: 'age'!");
    // A direction word is read only after a blank.
    expectRaises([] { sort(kPeople, "namedesc", true); }, "TableAction", kSignature,
                 "Unknown attribute: 'namedesc'!");
}

}  // namespace
}  // namespace relam

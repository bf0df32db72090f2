#include "relam/operators/grouping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
using test::schemaOf;

const char* const kSignature = "Table group(const Table&, std::string, bool = true)";
const char* const N = test::kNullCell;

// Regions in the order north, south, east by their first rows; east's prices are missing or
// not numbers.
const Table kSales = makeTableWithNulls("Sales", {"region string", "item string", "price real"},
                                        {{"north", "pen", "2.50"},
                                         {"south", "pen", "3"},
                                         {"north", "ink", "10"},
                                         {"east", "pen", N},
                                         {"north", "cap", "2.5"},
                                         {"east", "ink", "n/a"}});

TEST(ReadGrouping, ReadsTheListsAroundTheSemicolon) {
    Grouping grouping = readGrouping(" a ,b ;count( * ) -> n, sum(c)->s ,  max(a) \u2192 top ");
    EXPECT_EQ(grouping.groupBy, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(grouping.aggregates.size(), 3u);
    EXPECT_EQ(grouping.aggregates[0].kind, Aggregate::Kind::CountRows);
    EXPECT_EQ(grouping.aggregates[0].argument, "");
    EXPECT_EQ(grouping.aggregates[0].name, "n");
    EXPECT_EQ(grouping.aggregates[1].kind, Aggregate::Kind::Sum);
    EXPECT_EQ(grouping.aggregates[1].argument, "c");
    EXPECT_EQ(grouping.aggregates[1].name, "s");
    EXPECT_EQ(grouping.aggregates[2].kind, Aggregate::Kind::Max);
    EXPECT_EQ(grouping.aggregates[2].name, "top");

    EXPECT_TRUE(readGrouping("; count(*) -> n").groupBy.empty());
    EXPECT_TRUE(readGrouping("a, b;").aggregates.empty());
}

TEST(ReadGrouping, ReportsWhatIsWrong) {
    struct Case {
        const char* parameter;
        const char* reason;
    };
    static const Case kCases[] = {
        {"a, count(*) -> n",
         "Missing ';' between the grouping attributes and the aggregates: 'a, count(*) -> n'!"},
        {" ; ", "Neither a grouping attribute nor an aggregate: ' ; '!"},
        {"a,,b;", "Empty grouping attribute in: 'a,,b;'!"},
        {"a; count(*) -> n,", "Empty aggregate in: 'a; count(*) -> n,'!"},
        {"; median(a) -> m", "Unknown aggregate: 'median'!"},
        {"; Count(a) -> m", "Unknown aggregate: 'Count'!"},
        {"; sum(*) -> s", "Only count takes '*': 'sum(*)'!"},
        {"; sum( ) -> s", "Missing attribute in: 'sum( )'!"},
        {"; sum(a)", "Invalid aggregate, expected 'aggregate(attribute) -> name': 'sum(a)'!"},
        {"; sum(a) ->", "Invalid aggregate, expected 'aggregate(attribute) -> name': 'sum(a) ->'!"},
        {"; sum a -> s",
         "Invalid aggregate, expected 'aggregate(attribute) -> name': 'sum a -> s'!"},
        {"; -> s", "Invalid aggregate, expected 'aggregate(attribute) -> name': '-> s'!"},
        // A second ';' or arrow is a slip, not part of a name.
        {"a; count(*) -> n; count(*) -> m",
         "Invalid aggregate, expected 'aggregate(attribute) -> name': 'count(*) -> n; count(*) -> "
         "m'!"},
        {"a; count(*) -> n; x",
         "Invalid aggregate, expected 'aggregate(attribute) -> name': 'count(*) -> n; x'!"},
        {"; sum(a) -> s -> t",
         "Invalid aggregate, expected 'aggregate(attribute) -> name': 'sum(a) -> s -> t'!"},
        {"; sum(a) -> s \u2192 t",
         "Invalid aggregate, expected 'aggregate(attribute) -> name': 'sum(a) -> s \u2192 t'!"},
        {"a, a; count(*) -> n", "Duplicate output name: 'a'!"},
        {"a; count(*) -> a", "Duplicate output name: 'a'!"},
        {"; min(a) -> m, max(a) -> m", "Duplicate output name: 'm'!"},
    };
    for (const Case& c : kCases) {
        expectRaises([&] { readGrouping(c.parameter); }, "TableAction", kSignature, c.reason);
    }
}

struct GroupCase {
    const char* parameter;
    Table t;
    const char* schema;
    Rows rows;
};

void expectGroups(const GroupCase* cases, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        const GroupCase& c = cases[k];
        Table result = group(c.t, c.parameter, false);
        EXPECT_EQ(schemaOf(result), c.schema) << c.parameter;
        EXPECT_EQ(cellsOf(result), c.rows) << c.parameter;
    }
}

TEST(Group, MakesOneRowPerGroupInOrderOfFirstOccurrence) {
    const Table prices = makeTable(
        "P", {"region string", "price real"},
        {{"north", "2.50"}, {"south", "3"}, {"north", "10"}, {"north", "2.5"}, {"south", "-1.25"}});
    static const GroupCase kCases[] = {
        {"region; count(*) -> n",
         kSales,
         "(region string, n int)",
         {{"north", "3"}, {"south", "1"}, {"east", "2"}}},
        // count(x) passes NULL by, and texts count as values.
        {"region; count(price) -> n",
         kSales,
         "(region string, n int)",
         {{"north", "3"}, {"south", "1"}, {"east", "1"}}},
        {"item, region;",
         kSales,
         "(item string, region string)",
         {{"pen", "north"},
          {"pen", "south"},
          {"ink", "north"},
          {"pen", "east"},
          {"cap", "north"},
          {"ink", "east"}}},
        {"region; sum(price) -> s, avg(price) -> m",
         prices,
         "(region string, s real, m real)",
         {{"north", "15", "5"}, {"south", "1.75", "0.875"}}},
        // Numbers compare as numbers; the first of equal ones is given as it was written.
        {"region; min(price) -> lo, max(price) -> hi",
         prices,
         "(region string, lo real, hi real)",
         {{"north", "2.50", "10"}, {"south", "-1.25", "3"}}},
        // One text among the values makes them compare as bytes.
        {"item; min(price) -> lo, max(price) -> hi",
         kSales,
         "(item string, lo real, hi real)",
         {{"pen", "2.50", "3"}, {"ink", "10", "n/a"}, {"cap", "2.5", "2.5"}}},
        // NULL is passed by; a group of NULL alone has no extreme.
        {"region; max(price) -> hi",
         makeTableWithNulls("E", {"region string", "price real"}, {{"east", N}, {"west", "x"}}),
         "(region string, hi real)",
         {{"east", N}, {"west", "x"}}},
        {"; count(*) -> n, count(price) -> c, sum(price) -> s, avg(price) -> m, min(price) -> lo",
         prices,
         "(n int, c int, s real, m real, lo real)",
         {{"5", "5", "16.75", "3.35", "-1.25"}}},
    };
    expectGroups(kCases, std::size(kCases));
}

TEST(Group, TypesItsAggregates) {
    const Table t = makeTable("T", {"g string", "i int", "r real"},
                              {{"a", "1", "1"}, {"b", "-2", "1.0"}, {"a", "+3", "2"}});
    static const GroupCase kCases[] = {
        // A sum is int when every value summed is written without a point, over all groups.
        {"g; sum(i) -> s", t, "(g string, s int)", {{"a", "4"}, {"b", "-2"}}},
        {"g; sum(r) -> s", t, "(g string, s real)", {{"a", "3"}, {"b", "1"}}},
        {"g; avg(i) -> m", t, "(g string, m real)", {{"a", "2"}, {"b", "-2"}}},
        {"g; min(i) -> lo, max(r) -> hi",
         t,
         "(g string, lo int, hi real)",
         {{"a", "1", "2"}, {"b", "-2", "1.0"}}},
    };
    expectGroups(kCases, std::size(kCases));
}

TEST(Group, WithoutGroupingAttributesGivesOneRowEvenForNoRows) {
    const Table empty = makeTable("E", {"g string", "x int"});
    const Table nulls = makeTableWithNulls("N", {"g string", "x int"}, {{"a", N}, {"b", N}});
    static const GroupCase kCases[] = {
        {"; count(*) -> n, count(x) -> c, sum(x) -> s, avg(x) -> m, min(x) -> lo, max(x) -> hi",
         empty,
         "(n int, c int, s int, m real, lo int, hi int)",
         {{"0", "0", N, N, N, N}}},
        {"; count(*) -> n, count(x) -> c, sum(x) -> s, avg(x) -> m, min(x) -> lo, max(x) -> hi",
         nulls,
         "(n int, c int, s int, m real, lo int, hi int)",
         {{"2", "0", N, N, N, N}}},
        // With grouping attributes, no rows make no groups.
        {"g; count(*) -> n", empty, "(g string, n int)", {}},
        {"g; sum(x) -> s", nulls, "(g string, s int)", {{"a", N}, {"b", N}}},
    };
    expectGroups(kCases, std::size(kCases));
}

TEST(Group, GroupsOnNullAsOnAValue) {
    const Table t =
        makeTableWithNulls("T", {"g string", "x int"}, {{N, "1"}, {"a", "2"}, {N, "3"}});
    Table result = group(t, "g; sum(x) -> s", false);
    EXPECT_EQ(cellsOf(result), (Rows{{N, "4"}, {"a", "2"}}));
}

TEST(Group, ReportsUnknownAttributesAndValuesThatAreNotNumbers) {
    struct Case {
        const char* parameter;
        const char* reason;
    };
    static const Case kCases[] = {
        {"regio; count(*) -> n", "Unknown attribute: 'regio'!"},
        {"region; max(cost) -> m", "Unknown attribute: 'cost'!"},
        // The first such value in row order.
        {"; sum(item) -> s", "Not a number in sum(item): 'pen'!"},
        {"region; avg( price ) -> m", "Not a number in avg( price ): 'n/a'!"},
    };
    for (const Case& c : kCases) {
        expectRaises([&] { group(kSales, c.parameter, true); }, "TableAction", kSignature,
                     c.reason);
    }
}

TEST(Group, NamesItsResult) {
    EXPECT_EQ(group(kSales, "region; count(*) -> n", true).getName(),
              "group(Sales, region; count(*) -> n)");
    EXPECT_EQ(group(kSales, "region;", false).getName(), "Sales");
}

// Many groups, each summing numbers too long for a machine integer: every group keeps its own
// exact sum.
TEST(Group, KeepsTheSumsOfManyGroupsApart) {
    Table t = makeTable("T", {"g int", "x real"});
    const std::string big = "100000000000000000000";
    for (int round = 0; round < 3; ++round) {
        for (int g = 0; g < 500; ++g) {
            t.setRow(test::makeRow(
                {std::to_string(g).c_str(), (big + "." + std::to_string(round)).c_str()}));
        }
    }
    Table result = group(t, "g; sum(x) -> s", false);
    ASSERT_EQ(result.getRowNumber(), 500);
    for (int g = 0; g < 500; ++g) {
        EXPECT_EQ(result.rowValues(g)[0].textValue(), std::to_string(g));
        EXPECT_EQ(result.rowValues(g)[1].textValue(), "300000000000000000000.3");
    }
}

// Whole numbers of up to 18 digits are compared and summed as machine integers; every mix of
// them with decimals, longer numbers and texts must give what exact decimals give.
TEST(Group, WholeNumbersGiveWhatExactDecimalsGive) {
    struct Case {
        std::vector<const char*> values;  // one group's, in row order
        const char* min;
        const char* max;
        const char* sum;  // nullptr where a text makes the sum fail
    };
    const std::string nines(18, '9');
    const std::string tenTo18 = "1" + std::string(18, '0');
    const Case kCases[] = {
        // Signs and leading zeros; the first of equal numbers keeps its spelling.
        {{"5", "007", "-0", "+9", "7"}, "-0", "+9", "28"},
        {{"7", "007", "7.0"}, "7", "7", "21"},
        {{"0", "-0", "+0"}, "0", "0", "0"},
        // A decimal candidate met by whole numbers, and the other way round.
        {{"7.5", "7", "8"}, "7", "8", "22.5"},
        {{"8", "8.5", "-1"}, "-1", "8.5", "15.5"},
        {{"1", "0.25", "3"}, "0.25", "3", "4.25"},
        // 18 digits and 19, which no longer take the short way.
        {{nines.c_str(), tenTo18.c_str(), "-1"}, "-1", tenTo18.c_str(), "1999999999999999998"},
        // A sum past the machine integer, and whole numbers at a scale that overflows it.
        {{"900000000000000000", "900000000000000001", "900000000000000002", "900000000000000003",
          "900000000000000004", "900000000000000005", "900000000000000006", "900000000000000007",
          "900000000000000008", "900000000000000009", "900000000000000010"},
         "900000000000000000",
         "900000000000000010",
         "9900000000000000055"},
        {{"0.000000000000000001", "100"}, "0.000000000000000001", "100", "100.000000000000000001"},
        // A text makes the extremes compare bytes.
        {{"10", "9", "x"}, "10", "x", nullptr},
    };
    for (const Case& c : kCases) {
        Table t = makeTable("T", {"g string", "x real"});
        for (const char* v : c.values) t.setRow(test::makeRow({"a", v}));
        std::string shown;
        for (const char* v : c.values) shown += std::string(v) + " ";
        Table extremes = group(t, "g; min(x) -> lo, max(x) -> hi", false);
        EXPECT_EQ(cellsOf(extremes), (Rows{{"a", c.min, c.max}})) << shown;
        if (c.sum == nullptr) continue;
        Table sum = group(t, "g; sum(x) -> s", false);
        EXPECT_EQ(cellsOf(sum), (Rows{{"a", c.sum}})) << shown;
    }
}

}  // namespace
}  // namespace relam

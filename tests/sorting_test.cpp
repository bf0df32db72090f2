#include "relam/operators/sorting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "nulltables.h"
#include "relam/model/decimal.h"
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

// The values of one random column. No column mixes numbers and texts, so every column has an
// order and a plain stable sort is the oracle.
enum class ColumnKind { ShortNumbers, LongNumbers, WideDecimals, Texts };

std::string randomValue(ColumnKind kind, std::mt19937& random) {
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto digits = [&](int n) {
        std::string d;
        for (int k = 0; k < n; ++k) d += static_cast<char>('0' + pick(10));
        return d;
    };
    if (pick(8) == 0) return N;
    switch (kind) {
        case ColumnKind::ShortNumbers: {
            // Few values, so that ties are many; written in several ways.
            static const char* const kNumbers[] = {"0",  "-0", "7",    "007", "+7.", "-3.25",
                                                   "-3", ".5", "0.50", "12",  "-12", "99999"};
            return kNumbers[pick(sizeof kNumbers / sizeof *kNumbers)];
        }
        case ColumnKind::LongNumbers: {
            std::string sign = pick(2) == 0 ? "-" : "";
            if (pick(3) == 0) return sign + digits(1 + pick(3));
            std::string number = sign + "1234567890123456789" + digits(pick(3));
            return pick(2) == 0 ? number : number + "." + digits(1 + pick(3));
        }
        case ColumnKind::WideDecimals:
            // Each fits 18 digits, but not all at one scale.
            return pick(2) == 0 ? "-" + digits(1 + pick(12)) : "0." + digits(1 + pick(8));
        case ColumnKind::Texts: {
            // Alike in their first eight bytes, and short texts that a zero byte tells
            // apart only by their length.
            static const std::string kTexts[] = {"",
                                                 "abcdefgh",
                                                 "abcdefgh1",
                                                 "abcdefgh10",
                                                 "abcdefgh2",
                                                 "abcdefg",
                                                 "abcdefgi",
                                                 "B",
                                                 "abcdefgh\x7f",
                                                 "x y",
                                                 "ab",
                                                 std::string("ab\0", 3),
                                                 std::string("ab\0\0", 4),
                                                 std::string("abcdefg\0", 8),
                                                 std::string("abcdefg\0\x01", 9)};
            return kTexts[pick(sizeof kTexts / sizeof *kTexts)];
        }
    }
    return N;
}

// The order of two values of a column: NULL first, numbers by their exact values, texts by
// their bytes.
int plainCompare(const Data& a, const Data& b) {
    if (isNull(a) || isNull(b)) return isNull(b) - isNull(a);
    std::optional<Decimal> x = readDecimal(a.textValue());
    std::optional<Decimal> y = readDecimal(b.textValue());
    if (x && y) return compareDecimals(*x, *y);
    return a.textValue().compare(b.textValue());
}

TEST(Sort, AgreesWithAPlainStableSortOnRandomTables) {
    static const ColumnKind kKinds[] = {ColumnKind::ShortNumbers, ColumnKind::LongNumbers,
                                        ColumnKind::WideDecimals, ColumnKind::Texts};
    for (unsigned seed = 1; seed <= 150; ++seed) {
        std::mt19937 random(seed);
        int width = 1 + static_cast<int>(random() % 4);
        std::vector<ColumnKind> kinds;
        std::vector<std::string> schema{"id int"};
        for (int c = 0; c < width; ++c) {
            kinds.push_back(kKinds[random() % 4]);
            schema.push_back("c" + std::to_string(c) + " string");
        }
        // The first column keeps the rows distinct and shows where equal keys come out.
        int rows = static_cast<int>(random() % (seed % 10 == 0 ? 2000 : 60));
        test::Rows cells;
        for (int i = 0; i < rows; ++i) {
            std::vector<std::string> row{std::to_string(i)};
            for (ColumnKind kind : kinds) row.push_back(randomValue(kind, random));
            cells.push_back(row);
        }
        Table t = makeTableWithNulls("T", schema, cells);

        std::vector<std::pair<int, bool>> keys;
        std::string parameter;
        for (int k = 0, count = 1 + static_cast<int>(random() % 3); k < count; ++k) {
            int column = 1 + static_cast<int>(random() % static_cast<unsigned>(width));
            bool descending = random() % 2 == 0;
            keys.emplace_back(column, descending);
            parameter += (k > 0 ? ", c" : "c") + std::to_string(column - 1) +
                         (descending ? " desc" : (random() % 2 == 0 ? " asc" : ""));
        }
        std::vector<int> order(static_cast<std::size_t>(t.getRowNumber()));
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        std::stable_sort(order.begin(), order.end(), [&](int i, int j) {
            for (const auto& [column, descending] : keys) {
                int c = plainCompare(t.rowValues(i)[column], t.rowValues(j)[column]);
                if (c != 0) return descending ? c > 0 : c < 0;
            }
            return false;
        });
        test::Rows all = cellsOf(t);
        test::Rows expected;
        for (int i : order) expected.push_back(all[static_cast<std::size_t>(i)]);
        EXPECT_EQ(cellsOf(sort(t, parameter, true)), expected)
            << "seed " << seed << ": " << parameter;
    }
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

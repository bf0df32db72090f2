/*
 * Checks the product of two tables: its schema lists the left operand's qualified attributes
 * before the right one's, each left row is paired with every right row, and an operand with no
 * rows leaves the schema but no rows. Both product and join raise one System error when the row
 * count would outgrow what a table counts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "relam/operators/tableaction.h"
#include "tablemaker.h"

namespace relam {
namespace {

using test::expectError;
using test::makeTable;
using test::Rows;
using test::rowsOf;
using test::schemaOf;

const Table kR = makeTable("R", {"a int", "b string"}, {{"1", "x"}, {"2", "y"}});
const Table kS = makeTable("S", {"c int"}, {{"7"}, {"8"}});
const Table kE = makeTable("E", {"a int", "b string"});

TEST(Product, PairsEveryRowT1Outermost) {
    // Each row of R stays put while S's rows run through, so R's first row leads the first two
    // results. The name is "product(R, S)" only when the flag is true; with false it is empty.
    Table p = product(kR, kS, true);
    EXPECT_EQ(schemaOf(p), "(R.a int, R.b string, S.c int)");
    EXPECT_EQ(rowsOf(p),
              (Rows{{"1", "x", "7"}, {"1", "x", "8"}, {"2", "y", "7"}, {"2", "y", "8"}}));
    EXPECT_EQ(p.getName(), "product(R, S)");
    EXPECT_EQ(product(kR, kS, false).getName(), "");
}

TEST(Product, OfATableWithItselfKeepsBothCopies) {
    // Pairing R with itself keeps all four qualified columns, including both R.a and both R.b, and
    // gives 2 × 2 = 4 rows.
    Table p = product(kR, kR, true);
    EXPECT_EQ(schemaOf(p), "(R.a int, R.b string, R.a int, R.b string)");
    EXPECT_EQ(rowsOf(p), (Rows{{"1", "x", "1", "x"},
                               {"1", "x", "2", "y"},
                               {"2", "y", "1", "x"},
                               {"2", "y", "2", "y"}}));
    EXPECT_EQ(p.getName(), "product(R, R)");
}

TEST(Product, WithAnEmptyOperandHasNoRows) {
    // An empty operand on either side still gives 2 + 2 = 4 columns and no rows.
    for (const auto& [p, name] : {std::make_pair(product(kR, kE, true), "product(R, E)"),
                                  std::make_pair(product(kE, kR, true), "product(E, R)")}) {
        EXPECT_EQ(p.getColumnNumber(), 4) << name;
        EXPECT_EQ(p.getRowNumber(), 0) << name;
        EXPECT_EQ(p.getName(), name);
    }
    EXPECT_EQ(schemaOf(product(kE, kR, true)), "(E.a int, E.b string, R.a int, R.b string)");
}

// 46341 * 46341 rows is just past what a table can count: the run reports exhausted memory
// before it reserves any of them.
TEST(Product, WithMoreRowsThanATableCountsIsReportedAsExhaustedMemory) {
    Rows many;
    // 46341 × 46341 = 2,147,488,281, just above the largest 32-bit int, 2,147,483,647; 46340 rows
    // per side would still fit.
    for (int i = 0; i < 46341; ++i) many.push_back({std::to_string(i)});
    const Table a = makeTable("A", {"a t"}, many);
    const Table b = makeTable("B", {"b t"}, many);
    for (const auto& [call, label] :
         {std::make_pair(std::function<Table()>([&] { return product(a, b, true); }), "product"),
          std::make_pair(std::function<Table()>([&] { return join(a, b, true); }), "join")}) {
        expectError(test::raised(call), "System", "int main(int, char**)", "Out of memory!", label);
    }
}

}  // namespace
}  // namespace relam

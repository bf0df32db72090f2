/*
 * Checks KeyIndex, which groups a table's rows by the values of chosen key columns. Keys are
 * numbered in the order of the first row that holds them, and each key's rows form a chain walked
 * from firstRow through nextRow. find looks a key up from another row whose key columns may sit at
 * other positions, and gives -1 when the key is absent.
 */
#include "relam/operators/keyindex.h"

#include <gtest/gtest.h>

#include <vector>

#include "tablemaker.h"

namespace relam {
namespace {

// Rows keyed on (k1, k2): keys (a,1) rows 0, 2, 4; (b,1) row 1; (a,2) row 3.
const Table kT = test::makeTable(
    "T", {"k1 string", "v int", "k2 int"},
    {{"a", "0", "1"}, {"b", "1", "1"}, {"a", "2", "1"}, {"a", "3", "2"}, {"a", "4", "1"}});

// Collects a key's chain of rows; a negative row ends it.
std::vector<int> chain(const KeyIndex& index, int key) {
    std::vector<int> rows;
    for (int r = index.firstRow(key); r >= 0; r = index.nextRow(r)) rows.push_back(r);
    return rows;
}

TEST(KeyIndex, NumbersKeysByFirstRowAndChainsRowsInOrder) {
    KeyIndex index(kT, {0, 2});
    ASSERT_EQ(index.keyCount(), 3);
    EXPECT_EQ(chain(index, 0), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(chain(index, 1), (std::vector<int>{1}));
    EXPECT_EQ(chain(index, 2), (std::vector<int>{3}));
    // keyOfRow maps each row back to its key number, so rows 0, 2 and 4 all give key 0.
    const int expected_keys[] = {0, 1, 0, 2, 0};
    for (int r = 0; r < 5; ++r) EXPECT_EQ(index.keyOfRow(r), expected_keys[r]) << "row " << r;
}

TEST(KeyIndex, FindsKeysOfRowsLaidOutOtherwise) {
    KeyIndex index(kT, {0, 2});
    // Probe rows hold the key the other way round: (k2, k1).
    const Table probe = test::makeTable("P", {"k2 int", "k1 string"},
                                        {{"2", "a"}, {"1", "b"}, {"2", "b"}, {"1", "a"}});
    // at says where each of the index's key columns sits in the probe row: k1 at 1 and k2 at 0. So
    // probe row 0, (2, a), reads as key (a, 2), number 2, while (b, 2) was never seen and gives
    // -1.
    const std::vector<int> at{1, 0};
    const int expected[] = {2, 1, -1, 0};
    for (int r = 0; r < probe.getRowNumber(); ++r)
        EXPECT_EQ(index.find(probe.rowValues(r), at), expected[r]) << "probe row " << r;
}

TEST(KeyIndex, EmptyKeyPutsEveryRowUnderOneKey) {
    KeyIndex index(kT, {});
    ASSERT_EQ(index.keyCount(), 1);
    EXPECT_EQ(chain(index, 0), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(index.find(kT.rowValues(3), {}), 0);

    KeyIndex none(test::makeTable("E", {"a int"}), {0});
    EXPECT_EQ(none.keyCount(), 0);
    EXPECT_EQ(none.find(kT.rowValues(0), {1}), -1);
}

TEST(KeyIndex, ManyKeys) {
    Table t = test::makeTable("T", {"k int", "v int"});
    for (int i = 0; i < 5000; ++i)
        t.setRow(Row({Data(std::to_string(i % 1000)), Data(std::to_string(i))}));
    KeyIndex index(t, {0});
    ASSERT_EQ(index.keyCount(), 1000);
    for (int key = 0; key < 1000; ++key) {
        std::vector<int> rows = chain(index, key);
        ASSERT_EQ(rows.size(), 5u);
        for (std::size_t n = 0; n < rows.size(); ++n)
            EXPECT_EQ(rows[n], key + 1000 * static_cast<int>(n));
    }
}

}  // namespace
}  // namespace relam

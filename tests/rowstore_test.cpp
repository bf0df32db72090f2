#include "relam/model/rowstore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

using relam::Data;
using relam::RowStore;

namespace {

using PlainRow = std::vector<std::string>;

std::vector<Data> toData(const PlainRow& row) {
    std::vector<Data> out;
    for (const std::string& v : row) out.emplace_back(v);
    return out;
}

// Compares the store, read by position, with the plain list of rows.
void expectSameRows(RowStore& store, const std::vector<PlainRow>& expected, unsigned seed) {
    store.compact();
    ASSERT_EQ(store.size(), static_cast<int>(expected.size())) << "seed " << seed;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Data* values = store.row(static_cast<int>(i));
        for (int c = 0; c < store.width(); ++c) {
            ASSERT_EQ(values[c], Data(expected[i][static_cast<std::size_t>(c)]))
                << "seed " << seed << " row " << i << " column " << c;
        }
    }
}

}  // namespace

// The store against a plain ordered list and a std::set: random inserts and removals over a
// small alphabet (so that duplicates and removals of absent rows are common), with rows also
// appended past the index, across index growth, chunk boundaries and compactions. Copies taken
// on the way share the chunks; they must keep their rows while the original changes on.
TEST(RowStoreTest, BehavesLikeAnOrderedListWithoutDuplicates) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 random(seed);
        const int width = 8;  // 2048 rows to a chunk
        RowStore store(width);
        std::vector<PlainRow> plain;
        std::set<PlainRow> members;
        std::vector<std::pair<std::unique_ptr<RowStore>, std::vector<PlainRow>>> copies;
        std::uniform_int_distribution<int> value(0, 3);
        // Every fourth run of kRun steps appends the new rows past the index and looks them up
        // only at its end, as a product path does (see RowStore::appendDistinct): the lookup
        // rebuilds the index once for the whole run.
        const int kRun = 100;
        std::vector<PlainRow> appendedInRun;
        for (int step = 0; step < 20000; ++step) {
            PlainRow row;
            for (int c = 0; c < width; ++c) row.push_back(std::to_string(value(random)));
            std::vector<Data> data = toData(row);
            bool present = members.count(row) > 0;
            if ((step / kRun) % 4 == 3) {
                if (!present) {
                    store.appendDistinct(data.data());
                    plain.push_back(row);
                    members.insert(row);
                    appendedInRun.push_back(row);
                }
                if (step % kRun == kRun - 1) {
                    for (const PlainRow& appended : appendedInRun) {
                        ASSERT_TRUE(store.contains(toData(appended).data()))
                            << "seed " << seed << " step " << step;
                    }
                    appendedInRun.clear();
                }
                continue;
            }
            ASSERT_EQ(store.contains(data.data()), present) << "seed " << seed << " step " << step;
            if (random() % 4 == 0) {
                ASSERT_EQ(store.erase(data.data()), present) << "seed " << seed;
                if (present) {
                    plain.erase(std::find(plain.begin(), plain.end(), row));
                    members.erase(row);
                }
            } else {
                ASSERT_EQ(store.insert(data.data()), !present) << "seed " << seed;
                if (!present) {
                    plain.push_back(row);
                    members.insert(row);
                }
            }
            if (step % 5000 == 4999) expectSameRows(store, plain, seed);
            if (step % 5000 == 2500) copies.emplace_back(std::make_unique<RowStore>(store), plain);
        }
        expectSameRows(store, plain, seed);
        for (auto& [copy, rows] : copies) {
            expectSameRows(*copy, rows, seed);
            for (const PlainRow& row : rows) ASSERT_TRUE(copy->contains(toData(row).data()));
            // A copy changes apart from the store it was taken from, whose rows stay.
            std::vector<Data> extra = toData({"x", "x", "x", "x", "x", "x", "x", "x"});
            ASSERT_TRUE(copy->insert(extra.data()));
            ASSERT_TRUE(copy->erase(toData(rows.front()).data()));
            rows.erase(rows.begin());
            rows.push_back({"x", "x", "x", "x", "x", "x", "x", "x"});
            expectSameRows(*copy, rows, seed);
        }
        expectSameRows(store, plain, seed);
    }
}

// Rows appended unchecked, many of them repeats, across chunk boundaries: removeRepeats() keeps
// the first of each in order and leaves an index that finds them all.
TEST(RowStoreTest, RemovingRepeatsKeepsFirstAppearancesInOrder) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 5);
    const int width = 8;  // 2048 rows to a chunk
    RowStore store(width);
    std::vector<PlainRow> firsts;
    std::set<PlainRow> seen;
    for (int step = 0; step < 6000; ++step) {
        PlainRow row;
        // Three varying values out of eight: 216 distinct rows, each appended about 28 times.
        for (int c = 0; c < width; ++c) row.push_back(c < 3 ? std::to_string(value(random)) : "v");
        if (seen.insert(row).second) firsts.push_back(row);
        std::vector<Data> data = toData(row);
        store.appendMoving(data.data());
    }
    ASSERT_EQ(store.size(), 6000);
    store.removeRepeats();
    expectSameRows(store, firsts, 7);
    for (const PlainRow& row : firsts) {
        std::vector<Data> data = toData(row);
        EXPECT_TRUE(store.contains(data.data()));
        EXPECT_FALSE(store.insert(data.data()));
    }
    std::vector<Data> fresh = toData({"9", "9", "9", "v", "v", "v", "v", "v"});
    EXPECT_FALSE(store.contains(fresh.data()));
    EXPECT_TRUE(store.insert(fresh.data()));
}

TEST(RowStoreTest, MovingInsertTakesTheValuesOnlyWhenStored) {
    RowStore store(2);
    std::vector<Data> row = toData({"a long value that does not fit inline", "b"});
    EXPECT_TRUE(store.insertMoving(row.data()));
    std::vector<Data> again = toData({"a long value that does not fit inline", "b"});
    EXPECT_FALSE(store.insertMoving(again.data()));
    EXPECT_EQ(again[0], Data("a long value that does not fit inline"));
    EXPECT_EQ(store.row(0)[0], Data("a long value that does not fit inline"));
}

TEST(RowStoreTest, ZeroWidthHoldsOneEmptyRow) {
    RowStore store(0);
    EXPECT_TRUE(store.insert(nullptr));
    EXPECT_FALSE(store.insert(nullptr));
    EXPECT_EQ(store.size(), 1);
    EXPECT_TRUE(store.erase(nullptr));
    EXPECT_EQ(store.size(), 0);
    EXPECT_TRUE(store.insert(nullptr));
    store.compact();
    EXPECT_EQ(store.size(), 1);
}

// A copy cut down to some of its rows keeps them where they are, in chunks it shares with the
// original: it must show just those rows, in order, before and after it is compacted and while
// it changes, and the original must keep all of its rows throughout. Done over several chunks,
// for a shared copy and for a store cut down on its own.
TEST(RowStoreTest, CutDownCopySharesRowsAndLeavesTheOriginalWhole) {
    const int width = 8;  // 2048 rows to a chunk
    RowStore original(width);
    std::vector<PlainRow> all;
    for (int r = 0; r < 5000; ++r) {
        PlainRow row(width, "v");
        row[0] = std::to_string(r);
        all.push_back(row);
        std::vector<Data> data = toData(row);
        original.appendDistinct(data.data());
    }
    std::vector<int> kept;
    std::vector<PlainRow> keptRows;
    for (int r = 0; r < 5000; ++r) {
        if (r % 3 == 1 || (r > 2000 && r < 2100)) {
            kept.push_back(r);
            keptRows.push_back(all[static_cast<std::size_t>(r)]);
        }
    }
    for (bool shared : {true, false}) {
        RowStore own(original);
        RowStore& cut = shared ? own : original;
        cut.keepOnly(kept);
        ASSERT_EQ(cut.size(), static_cast<int>(kept.size()));
        std::vector<PlainRow> seen;
        cut.forEachRow([&](const Data* values) {
            PlainRow row;
            for (int c = 0; c < width; ++c) row.emplace_back(values[c].textValue());
            seen.push_back(row);
        });
        EXPECT_EQ(seen, keptRows) << (shared ? "shared" : "alone");
        EXPECT_TRUE(cut.contains(toData(all[1]).data()));
        EXPECT_FALSE(cut.contains(toData(all[0]).data()));

        std::vector<PlainRow> expected = keptRows;
        ASSERT_TRUE(cut.insert(toData(all[0]).data()));
        ASSERT_TRUE(cut.erase(toData(all[4]).data()));
        expected.erase(std::find(expected.begin(), expected.end(), all[4]));
        expected.push_back(all[0]);
        expectSameRows(cut, expected, 0);
        if (shared) expectSameRows(original, all, 0);
    }
}

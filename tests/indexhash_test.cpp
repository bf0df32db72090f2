#include "relam/model/rowhash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relam/model/keyedhash.h"
#include "relam/model/rowstore.h"
#include "relam/operators/keyindex.h"
#include "tablemaker.h"

namespace {

using relam::Data;
using relam::HashKey;
using relam::RowStore;

const HashKey kKey{0x0123456789abcdefULL, 0xfedcba9876543210ULL};
const HashKey kOtherKey{0x0123456789abcdeeULL, 0xfedcba9876543210ULL};

std::uint64_t fastHash(const std::vector<Data>& row) {
    return relam::fastHashRow(static_cast<int>(row.size()),
                              [&row](int i) -> const Data& { return row[i]; });
}

// Runs the test body under kKey and gives the process its key back after.
class IndexHashTest : public ::testing::Test {
  protected:
    IndexHashTest() : saved(relam::hashKey()) { relam::setHashKeyForTesting(kKey); }
    ~IndexHashTest() override { relam::setHashKeyForTesting(saved); }

    static constexpr int kCount = 500;

    // kCount one-value rows whose fast hashes under kKey all end in 12 zero bits: in an
    // index of up to 4096 slots they all have the same home slot and form one probe run, which
    // makes filling the index quadratic unless it turns to the keyed hash. Found by trying
    // numbers in turn, as someone who knew the fast hash and the key could.
    static const std::vector<std::string>& craftedValues() {
        static const std::vector<std::string> values = [] {
            std::vector<std::string> found;
            for (long n = 0; static_cast<int>(found.size()) < kCount; ++n) {
                std::string text = std::to_string(n);
                if ((fastHash({Data(text)}) & 0xfff) == 0) found.push_back(text);
            }
            return found;
        }();
        return values;
    }
    // As many values of the same form that nobody chose.
    static std::vector<std::string> plainValues(int count) {
        std::vector<std::string> values;
        for (int n = 0; n < count; ++n) values.push_back(std::to_string(n * 7919 + 13));
        return values;
    }

  private:
    HashKey saved;
};

TEST_F(IndexHashTest, FastHashOfEqualRowsAgreesAndUnequalRowsWithTheSameBytesPart) {
    const std::string source = "xabcdefgh|abcdefghijklmnop|";
    const std::vector<Data> held = {Data("abcdefgh"), Data("abcdefghijklmnop"), Data()};
    const std::vector<Data> cut = {Data::fromText(std::string_view(source).substr(1, 8)),
                                   Data::fromText(std::string_view(source).substr(10, 16)), Data()};
    EXPECT_EQ(fastHash(held), fastHash(cut));

    const std::string nul(1, '\0');
    const std::vector<std::pair<std::vector<Data>, std::vector<Data>>> unequal = {
        {{Data("")}, {Data()}},
        {{Data("ab")}, {Data("ab" + nul)}},
        {{Data("a"), Data("b" + nul)}, {Data("a" + nul), Data("b")}},
        {{Data("x")}, {Data("x"), Data("x")}},
    };
    for (const auto& pair : unequal) EXPECT_NE(fastHash(pair.first), fastHash(pair.second));

    std::uint64_t underKey = fastHash(held);
    relam::setHashKeyForTesting(kOtherKey);
    EXPECT_NE(fastHash(held), underKey);
}

// Crafted rows make the store turn to the keyed hash, plain ones do not; either way it keeps
// every row once, in the order it came, and finds and removes rows as before. Each row is
// offered twice, so that half the probes look for a row that is there.
TEST_F(IndexHashTest, StoreTurnsToTheKeyedHashOnlyForCraftedRowsAndKeepsItsRows) {
    struct Case {
        const char* what;
        std::vector<std::string> values;
        bool keyed;
    };
    const Case cases[] = {{"crafted", craftedValues(), true},
                          {"plain", plainValues(kCount), false}};
    for (const Case& c : cases) {
        RowStore store(1);
        for (int pass = 0; pass < 2; ++pass) {
            for (const std::string& v : c.values) {
                const Data value(v);
                EXPECT_EQ(store.insert(&value), pass == 0) << c.what << " " << v;
            }
        }
        EXPECT_EQ(store.usesKeyedHash(), c.keyed) << c.what;
        ASSERT_EQ(store.size(), kCount) << c.what;
        for (int i = 0; i < kCount; ++i) EXPECT_EQ(*store.row(i), Data(c.values[i])) << c.what;
        const Data absent("absent");
        EXPECT_FALSE(store.contains(&absent)) << c.what;
        const Data first(c.values.front());
        EXPECT_TRUE(store.erase(&first)) << c.what;
        EXPECT_FALSE(store.contains(&first)) << c.what;
        for (std::size_t i = 1; i < c.values.size(); ++i) {
            const Data value(c.values[i]);
            EXPECT_TRUE(store.contains(&value)) << c.what << " " << c.values[i];
        }
    }
}

// The batch paths hash rows ahead of their lookups: when the store turns to the keyed hash in
// the middle of a batch, the rows hashed ahead under the fast hash must be hashed again.
TEST_F(IndexHashTest, BatchesThatTurnToTheKeyedHashMidwayFindEveryRow) {
    const std::vector<std::string> values = craftedValues();

    // Rows appended with repeats of every third, then the repeats removed in one pass.
    RowStore repeated(1);
    for (int i = 0; i < kCount; ++i) {
        Data value(values[i]);
        repeated.appendMoving(&value);
        if (i % 3 == 0) {
            Data again(values[i]);
            repeated.appendMoving(&again);
        }
    }
    repeated.removeRepeats();
    EXPECT_TRUE(repeated.usesKeyedHash());
    ASSERT_EQ(repeated.size(), kCount);
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(*repeated.row(i), Data(values[i])) << i;

    // Rows appended past the index, then looked up in one batch: the index is built and the
    // lookups run while the hash changes.
    RowStore appended(1);
    for (int i = 0; i < kCount; i += 2) {
        const Data value(values[i]);
        appended.appendDistinct(&value);
    }
    std::vector<Data> probes;
    for (const std::string& v : values) probes.emplace_back(v);
    std::vector<bool> found(probes.size());
    appended.containsEach(
        kCount, [&probes](int i) { return &probes[static_cast<std::size_t>(i)]; },
        [&found](int i, bool there) { found[static_cast<std::size_t>(i)] = there; });
    EXPECT_TRUE(appended.usesKeyedHash());
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(found[i], i % 2 == 0) << i;
}

TEST_F(IndexHashTest, KeyIndexTurnsToTheKeyedHashForCraftedKeysAndKeepsItsKeys) {
    const std::vector<std::string> values = craftedValues();
    // Two rows a key, the second of each after all the first ones.
    relam::test::Rows rows;
    for (int round = 0; round < 2; ++round) {
        for (const std::string& v : values) rows.push_back({v, std::to_string(round)});
    }
    const relam::Table table = relam::test::makeTable("T", {"k string", "r int"}, rows);
    relam::KeyIndex index(table, {0});
    EXPECT_TRUE(index.usesKeyedHash());
    ASSERT_EQ(index.keyCount(), kCount);
    for (int key = 0; key < kCount; ++key) {
        int first = index.firstRow(key);
        ASSERT_EQ(first, key);
        EXPECT_EQ(index.nextRow(first), key + kCount);
        EXPECT_EQ(index.nextRow(key + kCount), -1);
    }
    const std::vector<int> at{0};
    std::vector<Data> probes;
    for (const std::string& v : values) probes.emplace_back(v);
    probes.emplace_back("absent");
    for (std::size_t i = 0; i < probes.size(); ++i) {
        int expected = i < values.size() ? static_cast<int>(i) : -1;
        EXPECT_EQ(index.find(&probes[i], at), expected) << i;
    }
}

}  // namespace

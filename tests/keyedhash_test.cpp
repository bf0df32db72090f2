#include "relam/model/keyedhash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "relam/model/attributes.h"
#include "relam/model/data.h"
#include "relam/model/nameindex.h"
#include "relam/model/rowhash.h"
#include "relam/model/table.h"

namespace {

using relam::Data;
using relam::HashKey;

// Runs the test body under a key of its choosing and gives the process its key back after.
class KeyedHashTest : public ::testing::Test {
  protected:
    KeyedHashTest() : saved(relam::hashKey()) {}
    ~KeyedHashTest() override { relam::setHashKeyForTesting(saved); }

  private:
    HashKey saved;
};

const HashKey kFirstKey{0x0123456789abcdefULL, 0xfedcba9876543210ULL};
const HashKey kSecondKey{0x0123456789abcdeeULL, 0xfedcba9876543210ULL};

std::string bytes(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char>(i));
    return text;
}

// The published vectors of SipHash-2-4 (key 00 01 ... 0f, message 00 01 ...), which run the
// same rounds as the SipHash-1-3 in use, only more of them.
TEST(SipHashTest, MatchesTheReferenceVectors) {
    const HashKey key{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
    struct Case {
        std::size_t length;
        std::uint64_t hash;
    };
    static const Case cases[] = {
        {0, 0x726fdb47dd0e0e31ULL}, {1, 0x74f839c593dc67fdULL},  {7, 0xab0200f58b01d137ULL},
        {8, 0x93f5f5799a932462ULL}, {15, 0xa129ca6149be45e5ULL},
    };
    for (const Case& c : cases) {
        std::uint64_t hash = relam::sipHash<2, 4>(key, bytes(c.length));
        EXPECT_EQ(hash, c.hash) << c.length << " bytes";
    }
}

TEST(HashKeyTest, EachDrawIsFresh) {
    HashKey first = relam::drawHashKey();
    HashKey second = relam::drawHashKey();
    EXPECT_FALSE(first.k0 == second.k0 && first.k1 == second.k1);
    EXPECT_FALSE(first.k0 == 0 && first.k1 == 0);
}

TEST_F(KeyedHashTest, TheKeyChangesEveryHash) {
    const std::vector<std::string> texts = {"", "a", "12345678", "a longer text than eight bytes"};
    std::vector<std::uint64_t> first;
    std::vector<std::size_t> firstValues;
    relam::setHashKeyForTesting(kFirstKey);
    for (const std::string& text : texts) {
        first.push_back(relam::hashText(text));
        firstValues.push_back(Data(text).hash());
    }
    std::size_t firstNull = Data().hash();
    std::size_t firstName = relam::AttributeHash()(relam::Attribute("t", "name"));

    relam::setHashKeyForTesting(kSecondKey);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_NE(relam::hashText(texts[i]), first[i]) << "'" << texts[i] << "'";
        EXPECT_NE(Data(texts[i]).hash(), firstValues[i]) << "'" << texts[i] << "'";
    }
    EXPECT_NE(Data().hash(), firstNull);
    EXPECT_NE(relam::AttributeHash()(relam::Attribute("t", "name")), firstName);
}

TEST_F(KeyedHashTest, EqualValuesAndRowsHashAlikeUnderAnyKey) {
    // The same texts held in the value, in the arena, and cut from a larger text.
    const std::string source = "xabcdefgh|abcdefghijklmnop|";
    for (const HashKey& key : {kFirstKey, kSecondKey, relam::hashKey()}) {
        relam::setHashKeyForTesting(key);
        Data shortText("abcdefgh");
        Data shortCut = Data::fromText(std::string_view(source).substr(1, 8));
        Data longText("abcdefghijklmnop");
        Data longCut = Data::fromText(std::string_view(source).substr(10, 16));
        EXPECT_EQ(shortText.hash(), shortCut.hash());
        EXPECT_EQ(longText.hash(), longCut.hash());
        EXPECT_EQ(Data().hash(), Data().hash());

        const Data row[] = {shortText, longText, Data()};
        const Data same[] = {shortCut, longCut, Data()};
        EXPECT_EQ(relam::hashRow(row, 3), relam::hashRow(same, 3));
        EXPECT_EQ(relam::AttributeHash()(relam::Attribute("t", "a")),
                  relam::AttributeHash()(relam::Attribute(std::string("t"), std::string("a"))));
    }
}

// Values whose hash words agree but which are not equal must still hash apart: the code of
// each value (its kind and length) is part of the row's hash. A hash that dropped it would make
// these pairs collide under every key.
TEST_F(KeyedHashTest, UnequalValuesWithTheSameBytesHashApart) {
    struct Case {
        const char* what;
        std::vector<Data> left;
        std::vector<Data> right;
    };
    const std::string nul(1, '\0');
    const std::vector<Case> cases = {
        {"empty text and NULL", {Data("")}, {Data()}},
        {"a text and the same text with a NUL byte", {Data("ab")}, {Data("ab" + nul)}},
        {"lengths swapped between columns",
         {Data("a"), Data("b" + nul)},
         {Data("a" + nul), Data("b")}},
        {"nine columns differing in the last one's length",
         std::vector<Data>(9, Data("x")),
         {Data("x"), Data("x"), Data("x"), Data("x"), Data("x"), Data("x"), Data("x"), Data("x"),
          Data("x" + nul)}},
    };
    for (const HashKey& key : {kFirstKey, kSecondKey}) {
        relam::setHashKeyForTesting(key);
        for (const Case& c : cases) {
            ASSERT_EQ(c.left.size(), c.right.size()) << c.what;
            int width = static_cast<int>(c.left.size());
            EXPECT_NE(relam::hashRow(c.left.data(), width), relam::hashRow(c.right.data(), width))
                << c.what;
        }
    }
}

// What a run writes must not depend on the key: rows keep the order in which they came,
// through repeats dropped, removals and an index rebuilt.
TEST_F(KeyedHashTest, TablesKeepTheirOrderUnderEveryKey) {
    auto render = [] {
        relam::Table table("A", relam::Attributes({{"t", "x"}, {"t", "y"}}));
        // Rows repeat after 101, and each repeat must be dropped.
        for (int i = 0; i < 300; ++i) {
            table.setRow(
                relam::Row({Data(std::to_string(i * 37 % 101)), Data(std::to_string(i % 101))}));
        }
        table.removeRow(relam::Row({Data("37"), Data("1")}));
        std::ostringstream out;
        out << table;
        return out.str();
    };
    relam::setHashKeyForTesting(kFirstKey);
    std::string first = render();
    relam::setHashKeyForTesting(kSecondKey);
    EXPECT_EQ(render(), first);
    EXPECT_EQ(first.substr(0, 25), "A(x t, y t)\n0, 0\n74, 2\n10");
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 1 + 100 + 1);
}

TEST_F(KeyedHashTest, NameIndexFindsNamesUnderAnyKey) {
    relam::Attributes schema({{"t", "a"}, {"t", "b"}, {"t", "a"}});
    for (const HashKey& key : {kFirstKey, kSecondKey}) {
        relam::setHashKeyForTesting(key);
        relam::NameIndex names(schema);
        EXPECT_EQ(names.indexOf("a"), 0);
        EXPECT_EQ(names.indexOf("b"), 1);
        EXPECT_EQ(names.indexOf("c"), -1);
    }
}

}  // namespace

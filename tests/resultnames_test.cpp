/*
 * Tests three naming helpers. ResultNames builds names from text pieces and from calls over
 * earlier names, each kept as an int handle, and it measures a name before it spells one.
 * qualifiedSchema joins the attributes of two tables under "table.attribute" names and keeps each
 * type. shareAnAttribute tells whether two schemas have an attribute in common. The limit on one
 * generated name is kLongestGeneratedName, and a separate limit applies to all the qualified names
 * together.
 */
#include "relam/operators/resultnames.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tablemaker.h"

namespace relam {
namespace {

// The function signatures that expectRaises checks against the function an exception reports, one
// for spelling and one for qualifying.
const char* const kSpell = "std::string spell(int) const";
const char* const kQualify = "Attributes qualifiedSchema(const Table&, const Table&)";
// Spelling and qualifying both raise this message when one name goes over the limit.
const std::string kTooLong =
    "Generated name longer than 65536 bytes! Rename an operand to shorten it.";

TEST(ResultNames, SpellsNestedRecipesAndKnowsTheirLengthBeforehand) {
    ResultNames names;
    const int a = names.text("A");
    const int b = names.text("B b");
    const int join = names.call("join", a, b);
    // The inner call ends in a plain string instead of a handle. The same handle, join, is used
    // twice, so one name can appear in several calls.
    const int nested = names.call("union", names.call("select", join, "x = 'y'"), join);
    const int empty = names.text("");
    static const struct {
        const char* label;
        int name;
        const char* spelled;
    } kCases[] = {
        {"text", b, "B b"},
        {"call of two names", join, "join(A, B b)"},
        {"call with a tail, nested", nested, "union(select(join(A, B b), x = 'y'), join(A, B b))"},
        {"empty text", empty, ""},
        {"empty parts", names.call("", empty, std::string()), "(, )"},
    };
    // length() has to match the spelled size in every case, so a name's length is known without
    // writing the name out.
    for (const auto& c : kCases) {
        EXPECT_EQ(names.spell(c.name), c.spelled) << c.label;
        EXPECT_EQ(names.length(c.name), std::string(c.spelled).size()) << c.label;
    }
}

TEST(ResultNames, RefusesToSpellANameOverTheLimit) {
    ResultNames names;
    // Exactly kLongestGeneratedName bytes still spells, but one byte more raises.
    const int longest = names.text(std::string(kLongestGeneratedName, 'x'));
    EXPECT_EQ(names.spell(longest).size(), kLongestGeneratedName);
    const int over = names.text(std::string(kLongestGeneratedName + 1, 'x'));
    test::expectRaises([&] { names.spell(over); }, "ResultNames", kSpell, kTooLong);

    // Each level doubles the name: measured, never written, and saturated where it would wrap.
    int doubling = names.text("A");
    // After 200 doublings the length is far beyond size_t. call() still succeeds, and only spell()
    // refuses.
    for (int level = 0; level < 200; ++level) doubling = names.call("join", doubling, doubling);
    EXPECT_EQ(names.length(doubling), std::numeric_limits<std::size_t>::max());
    test::expectRaises([&] { names.spell(doubling); }, "ResultNames", kSpell, kTooLong);
    // The short names made before stay readable.
    EXPECT_EQ(names.spell(names.call("f", names.text("a"), std::string("b"))), "f(a, b)");
}

// Operands are joined in order, r then s, and a table name with a blank is used as it stands.
TEST(QualifiedSchema, PrefixesEachOperandsNamesAndKeepsTypes) {
    const Table r = test::makeTable("R", {"a int", "b string"});
    const Table s = test::makeTable("S s", {"b string", "a text"});
    EXPECT_EQ(test::schemaOf(Table("", qualifiedSchema(r, s))),
              "(R.a int, R.b string, S s.b string, S s.a text)");
    // Qualifying one table against itself keeps the repeated names.
    EXPECT_EQ(test::schemaOf(Table("", qualifiedSchema(r, r))),
              "(R.a int, R.b string, R.a int, R.b string)");
    const Table bare = test::makeTable("Z", {});
    EXPECT_EQ(qualifiedSchema(bare, bare).getSize(), 0);
}

TEST(QualifiedSchema, RefusesNamesOverTheLimits) {
    // A qualified name of exactly the limit: the table name, ".", and one byte.
    const std::string longName(kLongestGeneratedName - 2, 't');
    const Table longest = test::makeTable(longName, {"a int"});
    const Table small = test::makeTable("S", {"b int"});
    EXPECT_EQ(qualifiedSchema(longest, small).at(0).getSecond().size(), kLongestGeneratedName);
    const Table over = test::makeTable(longName, {"ab int"});
    test::expectRaises([&] { qualifiedSchema(small, over); }, "TableAction", kQualify, kTooLong);

    // Names within the limit one by one, too many bytes together: 20 attributes of 64 KiB.
    std::vector<std::string> wide;
    // Each attribute qualifies to about 60004 bytes, under the single-name limit. Twenty of them
    // come to about 1.2 MB, over 1048576, but two of them together with S.b fit.
    for (int i = 0; i < 20; ++i) wide.push_back(std::string(60000, 'a') + std::to_string(i) + " t");
    const Table heavy = test::makeTable("H", wide);
    test::expectRaises([&] { qualifiedSchema(heavy, small); }, "TableAction", kQualify,
                       "Generated attribute names longer than 1048576 bytes together! Rename an "
                       "operand to shorten them.");
    EXPECT_EQ(qualifiedSchema(test::makeTable("H", {wide[0], wide[1]}), small).getSize(), 3);
}

TEST(ShareAnAttribute, NeedsTheSameNameAndType) {
    static const struct {
        std::vector<std::string> a;
        std::vector<std::string> b;
        bool shared;
    } kCases[] = {
        {{"x int", "y t"}, {"z t", "y t"}, true},
        {{"x int"}, {"x string"}, false},
        {{"x int"}, {"X int"}, false},
        {{}, {"x int"}, false},
        {{"x int"}, {}, false},
    };
    // Each case runs both ways round, so the result must not depend on operand order. A match
    // needs an equal name, compared case by case, and an equal type. An empty schema shares
    // nothing.
    for (const auto& c : kCases) {
        const Attributes a = test::makeTable("A", c.a).schema();
        const Attributes b = test::makeTable("B", c.b).schema();
        EXPECT_EQ(shareAnAttribute(a, b), c.shared) << test::schemaOf(test::makeTable("A", c.a));
        EXPECT_EQ(shareAnAttribute(b, a), c.shared) << test::schemaOf(test::makeTable("A", c.a));
    }
}

}  // namespace
}  // namespace relam

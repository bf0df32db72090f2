/*
 * Tests Attribute, a pair of type and name, and Attributes, an ordered schema of such pairs. The
 * tests cover lookup by name, equality and inclusion, difference and union, append with qualified
 * names, and both text forms. The local helper schema takes "name type" pairs and builds each
 * Attribute with the type first. show prints through operator<<. Wide schemas are checked to give
 * the same answers as narrow ones.
 */
#include "relam/model/attributes.h"

#include <gtest/gtest.h>

#include <sstream>

using relam::Attribute;
using relam::Attributes;

namespace {

// Builds a schema from "name type" entries, written as a header writes them.
Attributes schema(std::initializer_list<std::pair<const char*, const char*>> entries) {
    std::list<Attribute> l;
    // Attribute's constructor takes the type first and the name second, so e.second goes before
    // e.first.
    for (const auto& e : entries) l.emplace_back(e.second, e.first);
    return Attributes(l);
}

std::string show(const Attributes& a) {
    std::ostringstream out;
    out << a;
    return out.str();
}

}  // namespace

TEST(PairTest, ComparesBothFields) {
    Attribute a("int", "a");
    EXPECT_EQ(a.getFirst(), "int");
    EXPECT_EQ(a.getSecond(), "a");
    EXPECT_TRUE(a == Attribute("int", "a"));
    EXPECT_TRUE(a != Attribute("string", "a"));
    EXPECT_TRUE(a != Attribute("int", "b"));
    // Equal pairs must hash alike, since wide schemas test membership through hashing.
    EXPECT_EQ(relam::AttributeHash()(a), relam::AttributeHash()(Attribute("int", "a")));
}

TEST(AttributesTest, KeepsEntriesInOrder) {
    Attributes a = schema({{"a", "int"}, {"b", "string"}});
    EXPECT_EQ(a.getSize(), 2);
    std::list<Attribute> l = a.getAttributes();
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l.front(), Attribute("int", "a"));
    EXPECT_EQ(l.back(), Attribute("string", "b"));

    // setAttributes appends to the existing entries rather than replacing them: the result keeps a
    // and b and gains c.
    a.setAttributes({Attribute("real", "c")});
    EXPECT_EQ(a, schema({{"a", "int"}, {"b", "string"}, {"c", "real"}}));
}

TEST(AttributesTest, TypeLookupTakesTheFirstEntryOfAName) {
    Attributes a = schema({{"a", "int"}, {"b", "string"}, {"a", "string"}});
    EXPECT_EQ(a.getAttributeType("b"), "string");
    // With "a" listed as int and then as string, lookup answers with the first entry. An unknown
    // name gives an empty type and index -1.
    EXPECT_EQ(a.getAttributeType("a"), "int");
    EXPECT_EQ(a.getAttributeType("c"), "");
    EXPECT_EQ(a.indexOf("a"), 0);
    EXPECT_EQ(a.indexOf("c"), -1);
}

TEST(AttributesTest, EqualityAndInclusionRespectOrderAndTypes) {
    Attributes ab = schema({{"a", "int"}, {"b", "string"}});
    struct Case {
        const char* what;
        Attributes left;
        Attributes right;
        bool equal;
        bool included;
    };
    // Inclusion (<=) means the left entries appear in the right in the same order, with gaps
    // allowed and both type and name matched. Each right entry matches only once, so two copies of
    // (a int) need two copies on the right.
    static const Case cases[] = {
        {"same", ab, ab, true, true},
        {"prefix", schema({{"a", "int"}}), ab, false, true},
        {"suffix", schema({{"b", "string"}}), ab, false, true},
        {"other order", schema({{"b", "string"}, {"a", "int"}}), ab, false, false},
        {"type differs", schema({{"b", "int"}}), schema({{"b", "string"}}), false, false},
        {"longer than the whole", ab, schema({{"a", "int"}}), false, false},
        {"empty in empty", Attributes(), Attributes(), true, true},
        {"empty in any", Attributes(), ab, false, true},
        {"gap allowed", schema({{"a", "int"}, {"c", "int"}}),
         schema({{"a", "int"}, {"b", "int"}, {"c", "int"}}), false, true},
        {"repeat needs two entries", schema({{"a", "int"}, {"a", "int"}}),
         schema({{"a", "int"}, {"b", "int"}}), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.left == c.right, c.equal) << c.what;
        EXPECT_EQ(c.left <= c.right, c.included) << c.what;
    }
}

TEST(AttributesTest, DifferenceAndUnion) {
    Attributes aInt = schema({{"a", "int"}});
    struct Case {
        const char* what;
        Attributes result;
        Attributes expected;
    };
    // Difference drops every left entry equal in type and name to some right entry and keeps the
    // left order. Union appends the right entries missing from the left, each once, but keeps
    // repeats the left already holds; an empty left therefore collapses the right's repeats to
    // one.
    const Case cases[] = {
        {"difference keeps left order",
         schema({{"a", "int"}, {"b", "string"}}) - schema({{"b", "string"}, {"c", "int"}}), aInt},
        {"difference drops every copy",
         schema({{"a", "int"}, {"b", "string"}, {"a", "int"}}) - aInt, schema({{"b", "string"}})},
        {"difference compares types", aInt - schema({{"a", "string"}}), aInt},
        {"schema minus itself", aInt - aInt, Attributes()},
        {"empty minus anything", Attributes() - aInt, Attributes()},
        {"union appends what is missing, once",
         schema({{"a", "int"}, {"b", "string"}}) +
             schema({{"b", "string"}, {"c", "real"}, {"c", "real"}}),
         schema({{"a", "int"}, {"b", "string"}, {"c", "real"}})},
        {"union keeps left repeats",
         schema({{"a", "int"}, {"a", "int"}}) + schema({{"a", "int"}, {"a", "int"}}),
         schema({{"a", "int"}, {"a", "int"}})},
        {"empty plus repeats", Attributes() + schema({{"a", "int"}, {"a", "int"}}), aInt},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what << ": " << show(c.result);
}

TEST(AttributesTest, WideSchemasUseTheSameAlgebra) {
    // Wide schemas switch membership to hashing; the answers must not change.
    std::list<Attribute> left, right;
    // Worked numbers: left holds a0..a99 and right holds a50..a149, so the 50 shared names leave
    // a0..a49 as the difference, and the union holds 100 + 50 = 150 entries ending in a149.
    for (int i = 0; i < 100; ++i) left.emplace_back("int", "a" + std::to_string(i));
    for (int i = 50; i < 150; ++i) right.emplace_back("int", "a" + std::to_string(i));
    Attributes l(left), r(right);
    Attributes diff = l - r;
    ASSERT_EQ(diff.getSize(), 50);
    EXPECT_EQ(diff.at(0).getSecond(), "a0");
    EXPECT_EQ(diff.at(49).getSecond(), "a49");
    Attributes both = l + r;
    ASSERT_EQ(both.getSize(), 150);
    EXPECT_EQ(both.at(149).getSecond(), "a149");
}

TEST(AttributesTest, AppendQualifiesBothSides) {
    Attributes a = schema({{"a", "int"}});
    // The first prefix qualifies the existing entries and the second qualifies the appended ones:
    // a becomes R.a, while x and y become S.x and S.y.
    a.append("R", "S", schema({{"x", "string"}, {"y", "int"}}));
    EXPECT_EQ(a, schema({{"R.a", "int"}, {"S.x", "string"}, {"S.y", "int"}}));

    Attributes same = schema({{"a", "int"}});
    // Appending does not remove repeats: equal prefixes and names give two T.a entries.
    same.append("T", "T", schema({{"a", "int"}}));
    EXPECT_EQ(same, schema({{"T.a", "int"}, {"T.a", "int"}}));

    Attributes empty;
    empty.append("R", "S", Attributes());
    EXPECT_EQ(empty.getSize(), 0);
}

TEST(AttributesTest, TextForms) {
    Attributes ab = schema({{"a", "int"}, {"b", "string"}});
    // getAttributesAsString closes with ")" but has no opening parenthesis, and an empty schema
    // gives just ")". Only operator<< adds the opening "(".
    EXPECT_EQ(ab.getAttributesAsString(), "a int, b string)");
    EXPECT_EQ(schema({{"a", "int"}}).getAttributesAsString(), "a int)");
    EXPECT_EQ(Attributes().getAttributesAsString(), ")");
    EXPECT_EQ(show(ab), "(a int, b string)");
    EXPECT_EQ(show(Attributes()), "()");
}

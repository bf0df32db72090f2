#include "relam/data.h"

#include <gtest/gtest.h>

#include <sstream>

using relam::Data;

TEST(DataTest, EqualityIsExactTextOfTheSameKind) {
    struct Case {
        const char* what;
        Data a;
        Data b;
        bool equal;
    };
    static const Case cases[] = {
        {"same text", Data("abc"), Data("abc"), true},
        {"letter case counts", Data("abc"), Data("ABC"), false},
        {"a trailing blank counts", Data("abc"), Data("abc "), false},
        {"empty texts", Data(""), Data(""), true},
        {"empty text is not NULL", Data(""), Data(), false},
        {"two NULLs", Data(), Data(), true},
        {"text is not NULL", Data("1"), Data(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        EXPECT_EQ(c.a != c.b, !c.equal) << c.what;
        EXPECT_EQ(c.b == c.a, c.equal) << c.what << " (reversed)";
        if (c.equal) {
            EXPECT_EQ(c.a.hash(), c.b.hash()) << c.what;
        }
    }
}

TEST(DataTest, CopiesAreEqualAndIndependent) {
    Data original("value");
    Data copy(original);
    Data assigned;
    assigned = original;
    EXPECT_EQ(copy, original);
    EXPECT_EQ(assigned, original);
    EXPECT_FALSE(assigned != original);

    Data& self = assigned;
    assigned = self;
    EXPECT_EQ(assigned, Data("value"));

    assigned = Data("other");
    EXPECT_EQ(original, Data("value"));
}

TEST(DataTest, RendersTextUnchangedAndNullAsNULL) {
    std::ostringstream out;
    out << Data(" a, b ") << '|' << Data() << '|' << Data("");
    EXPECT_EQ(out.str(), " a, b |NULL|");
}

TEST(DataTest, TextValueIsTheStoredText) {
    EXPECT_TRUE(Data("x y").isText());
    EXPECT_EQ(Data("x y").textValue(), "x y");
    EXPECT_FALSE(Data().isText());
    EXPECT_EQ(Data().textValue(), "");
}

TEST(DataTest, TextsOutliveTheirSource) {
    std::string source = "a text longer than any inline buffer would hold";
    Data first = Data::fromText(source);
    source.assign(source.size(), 'x');
    Data copy = first;
    EXPECT_EQ(copy.textValue(), "a text longer than any inline buffer would hold");
    EXPECT_EQ(copy, Data("a text longer than any inline buffer would hold"));
}

#include "relam/model/data.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>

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

// Texts of every storage: held in the value, in the arena with the length in the value, and too
// long for that, with the length in the arena. Each must keep its bytes and length, equal an
// equal text from another source, hash alike, and differ from a text that differs only in
// its last byte or its length.
TEST(DataTest, TextsOfEveryLengthKeepTheirBytesAndCompareExactly) {
    const std::size_t lengths[] = {0,
                                   1,
                                   7,
                                   8,
                                   9,
                                   64,
                                   (std::size_t{1} << 24) - 2,
                                   (std::size_t{1} << 24) - 1,
                                   (std::size_t{1} << 24) + 3};
    for (std::size_t length : lengths) {
        std::string text(length, 'a');
        for (std::size_t i = 0; i < length; i += 4093) text[i] = static_cast<char>('b' + i % 20);
        Data value = Data::fromText(text);
        Data same = Data::fromText(std::string(text));
        EXPECT_EQ(value.textValue().size(), length) << length;
        EXPECT_TRUE(value.textValue() == text) << length;
        EXPECT_EQ(value, same) << length;
        EXPECT_EQ(value.hash(), same.hash()) << length;
        EXPECT_NE(value, Data()) << length;

        std::string longer = text + "a";
        EXPECT_NE(value, Data::fromText(longer)) << length;
        if (length > 0) {
            std::string changed = text;
            changed.back() = 'z';
            EXPECT_NE(value, Data::fromText(changed)) << length;
            EXPECT_NE(Data::fromText(changed), value) << length;
        }
        std::string rendered;
        value.appendTo(rendered);
        EXPECT_TRUE(rendered == text) << length;
    }
}

// A value written over in place, as a reader fills row after row, holds the text it is given
// whatever it held before. The text's bytes are read where they are and none after them: each
// text ends its allocation (an overread shows under the sanitizers), and it equals the same
// text cut from between other bytes.
TEST(DataTest, AssignedTextReplacesWhateverTheValueHeld) {
    const Data earlier[] = {Data(), Data::fromText("x"), Data::fromText("12345678"),
                            Data::fromText("a text that the arena stores")};
    for (std::size_t length = 0; length <= 17; ++length) {
        std::unique_ptr<char[]> bytes(new char[length + 1]);
        for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>('a' + i);
        std::string_view text(bytes.get(), length);
        std::string between = "ZZZZ" + std::string(text) + "ZZZZZZZZ";
        const Data cut = Data::fromText(std::string_view(between).substr(4, length));
        for (const Data& before : earlier) {
            Data value = before;
            value.assignText(text);
            EXPECT_TRUE(value.isText()) << length;
            EXPECT_EQ(value.textValue(), text) << length;
            EXPECT_EQ(value, cut) << length;
            EXPECT_EQ(value.hash(), cut.hash()) << length;
            EXPECT_EQ(value.isShortText(), length <= Data::kInlineTextBytes) << length;
            std::string rendered;
            value.appendTo(rendered);
            EXPECT_EQ(rendered, text) << length;
        }
    }
}

#include "relam/operators/condition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nulltables.h"
#include "tablemaker.h"

namespace relam {
namespace {

const char* const kSelect = "Table select(const Table&, std::string, bool = true)";

// One row, so that each condition is met or not.
class ConditionTest : public ::testing::Test {
  protected:
    Table table =
        test::makeTable("R", {"a int", "b string", "n int", "d text"}, {{"5", "x", "10", "other"}});

    bool meets(const std::string& condition) {
        return Condition(condition, table.schema()).matches(table.rowValues(0));
    }
};

// A quote inside a quoted text is written twice, as SQL writes it.
TEST(ConditionQuotes, ADoubledQuoteIsOneQuoteOfTheText) {
    Table t = test::makeTable("R", {"d text"}, {{"it's"}});
    const struct {
        const char* condition;
        bool met;
    } cases[] = {
        {"d = 'it''s'", true},
        {"d = 'it'", false},
        {"d = 'it''''s'", false},
        {"'it''s' = d and d != ''''", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Condition(c.condition, t.schema()).matches(t.rowValues(0)), c.met) << c.condition;
}

TEST_F(ConditionTest, EvaluatesTheLanguage) {
    static const struct {
        const char* condition;
        bool met;
    } kCases[] = {
        {"a = 5", true},
        {"a = '5'", true},
        {"5 = a", true},
        {"'x' = b", true},
        {"b='x'", true},
        {"a = 05", false},  // equality compares texts
        {"a <= 05", true},  // ordering compares numbers
        {"a < 05", false},
        {"n > 9", true},    // 10 > 9 as numbers, though "10" < "9" as bytes
        {"n > '9'", true},  // a quoted number is still a number
        {"n < 9.5", false},
        {"-1 < a", true},
        {"b > 'w'", true},
        {"b < 'xa'", true},
        {"b >= 'x'", true},
        {"b <= 'x'", true},
        {"b < 10", false},  // "x" is no number: byte order
        {"a != 5", false},
        {"a <> 6", true},
        {"a != 6", true},
        {"a = 'other'", false},
        {"d = 'other'", true},
        {"b = 'x y'", false},
        {"a = 5 and b = 'x'", true},
        {"a = 5 and b = 'y'", false},
        {"a = 6 or b = 'x'", true},
        {"a = 6 or b = 'y'", false},
        {"not a = 5", false},
        {"not not a = 5", true},
        {"not(a = 6)", true},
        {"(a = 5)", true},
        {"((a = 5))", true},
        {"\ta = 5\t", true},
        // "and" binds tighter than "or", "not" tighter than both, both binary ones to the left.
        {"a = 6 and b = 'y' or n = 10", true},
        {"a = 6 and (b = 'y' or n = 10)", false},
        {"a = 5 or n = 1 and b = 'y'", true},
        {"not a = 6 and b = 'y'", false},
        {"not (a = 6 and b = 'y')", true},
        {"not (a = 6 or a = 5)", false},
        {"a = 5 and b = 'x' and n = 10 and n > 2", true},
        {"a = 1 or a = 2 or a = 3 or a = 5", true},
        // As textbooks write them: symbols, "==", a "!" alone, keywords in any case.
        {"a == 5 ∧ b ≠ 'y'", true},
        {"a ≠ 5 ∨ n ≤ 9", false},
        {"a≥5∧n≤10", true},
        {"¬ a = 5 ∨ ¬(n > 9)", false},
        {"!(a = 6) AND b = 'x'", true},
        {"a = 6 OR Not b = 'y'", true},
        {"a = 5 and b ≠ 'x'", false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(meets(c.condition), c.met) << c.condition;
    }
}

TEST_F(ConditionTest, RefusesTextsOutsideTheLanguage) {
    static const char* const kInvalid[] = {
        " ",
        "a",
        "a =",
        "= 5",
        "a === 5",
        "a =< 5",
        "a ! 5",
        "a ≠",
        "! a",
        "a =! 5",
        "(a = 5",
        "a = 5)",
        "a = 5 and",
        "and a = 5",
        "not",
        "()",
        "a = 'x",
        "a = 5 b = 6",
        "(a = 5) = 5",  // "(a) = 5" compares a value in parentheses
        "a = 5 or or a = 6",
        "a = 5 ∧ ∨ b = 'x'",
        "a=5and b='x'",  // "5and" is one word
        "not not",
        "a = 5 not b = 6",
        "(a = 5) (b = 'x')",
        "y = 1 and (z = 2",  // syntax before names
    };
    for (const char* condition : kInvalid) {
        Exception e = test::raised([&] { Condition(condition, table.schema()); });
        test::expectError(e, "TableAction", kSelect,
                          std::string("Invalid condition: '") + condition + "'!", condition);
    }
}

TEST_F(ConditionTest, NamesTheFirstUnknownAttribute) {
    static const struct {
        const char* condition;
        const char* name;
    } kCases[] = {
        {"z = 1", "z"},           {"A = 5", "A"},  // names are case-sensitive
        {"a = 1 and z = y", "z"}, {"'q' < y or z = 1", "y"},
        {"not_a = 1", "not_a"},   {"1.2.3 = a", "1.2.3"},  // not a number, so a name
    };
    for (const auto& c : kCases) {
        Exception e = test::raised([&] { Condition(c.condition, table.schema()); });
        test::expectError(e, "TableAction", kSelect,
                          std::string("Unknown attribute: '") + c.name + "'!", c.condition);
    }
}

TEST(Condition, RefusesANameThatMoreThanOneAttributeHas) {
    // a twice with one type, b with two types, c once.
    Table t = test::makeTable("R", {"a int", "b int", "a int", "c int", "b string"},
                              {{"1", "2", "3", "4", "5"}});
    static const struct {
        const char* condition;
        const char* error;  // the ambiguous name, or null when the condition is fine
    } kCases[] = {
        {"a = 1", "a"},
        {"c = 4 and b = 2", "b"},
        {"'a' = c or 1 = a", "a"},
        {"z = 1 or a = 1", nullptr},  // the unknown name comes first
        {"c = 4", nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.condition);
        if (c.error == nullptr) {
            try {
                Condition(c.condition, t.schema());
            } catch (const Exception& e) {
                EXPECT_EQ(e.getMessage().rfind("Unknown attribute: ", 0), 0u) << e.getMessage();
            }
            continue;
        }
        Exception e = test::raised([&] { Condition(c.condition, t.schema()); });
        test::expectError(e, "TableAction", kSelect,
                          std::string("Ambiguous attribute: '") + c.error +
                              "'! Rename an operand to tell them apart.",
                          c.condition);
    }
    EXPECT_TRUE(Condition("c = 4", t.schema()).matches(t.rowValues(0)));
}

TEST_F(ConditionTest, DeepNestingNeedsNoDeepStack) {
    const int depth = 10000;
    std::string parens = std::string(depth, '(') + "a = 5" + std::string(depth, ')');
    EXPECT_TRUE(meets(parens));

    std::string nots;
    for (int i = 0; i < depth + 1; ++i) nots += "not ";
    EXPECT_FALSE(meets(nots + "a = 5"));

    // Right-nested: a = 5 and (a = 5 and (...)).
    std::string nested;
    for (int i = 0; i < depth; ++i) nested += "a = 5 and (";
    nested += "n = 10" + std::string(depth, ')');
    EXPECT_TRUE(meets(nested));

    std::string unclosed = std::string(depth, '(') + "a = 5";
    Exception e = test::raised([&] { Condition(unclosed, table.schema()); });
    EXPECT_EQ(e.getMessage(), "Invalid condition: '" + unclosed + "'!");
}

TEST(Condition, EmptyTextKeepsEveryRow) {
    Table t = test::makeTable("R", {"a int"}, {{"1"}});
    Condition c("", t.schema());
    EXPECT_TRUE(c.keepsEveryRow());
    EXPECT_TRUE(c.matches(t.rowValues(0)));
}

TEST(Condition, ComparesBytesAsUnsigned) {
    // A byte above 0x7f sorts after every ASCII letter.
    Table t = test::makeTable("R", {"s string"}, {{"\xc3\xa9"}});
    EXPECT_TRUE(Condition("s > 'z'", t.schema()).matches(t.rowValues(0)));
}

}  // namespace
}  // namespace relam

namespace relam {
namespace {

// A row whose `n` is NULL, as an outer join pads it, beside a row where it is the empty text.
TEST(ConditionNullTest, NullMeetsOnlyTheNullTests) {
    const Table table = test::makeTableWithNulls("R", {"a int", "n int", "m int"},
                                                 {{"5", test::kNullCell, "1"}, {"5", "", "1"}});
    static const struct {
        const char* condition;
        bool metByNull;   // on the row where n is NULL
        bool metByEmpty;  // on the row where n is the empty text
    } kCases[] = {
        {"n is null", true, false},
        {"n is not null", false, true},
        {"a is null", false, false},
        {"'x' is null", false, false},
        {"not n is null", false, true},
        {"n is null and a = 5", true, false},
        // A comparison with a NULL side is false, whichever side and relation.
        {"n = n", false, true},
        {"n = ''", false, true},
        {"n != 1", false, true},
        {"n <> ''", false, false},
        {"n < 1", false, true},
        {"n >= ''", false, true},
        {"1 > n", false, true},
        {"m = n", false, false},
        // Its negation is then true.
        {"not n = 1", true, true},
        {"not (n = n)", true, false},
        {"n = 1 or n is null", true, false},
    };
    for (const auto& c : kCases) {
        const Condition condition(c.condition, table.schema());
        EXPECT_EQ(condition.matches(table.rowValues(0)), c.metByNull) << c.condition;
        EXPECT_EQ(condition.matches(table.rowValues(1)), c.metByEmpty) << c.condition;
    }
}

TEST(ConditionNullTest, MalformedNullTestsAreInvalid) {
    const Table table = test::makeTable("R", {"a int", "is int", "null int"}, {{"1", "2", "3"}});
    for (const char* text : {"a is", "a is not", "a is 1", "a is NUL", "a is not not null",
                             "a is null null", "is null", "a isnull"}) {
        EXPECT_THROW(Condition(text, table.schema()), Exception) << text;
    }
    // The words keep their meaning as names where an operand stands.
    EXPECT_TRUE(Condition("is = 2 and null = 3", table.schema()).matches(table.rowValues(0)));
    EXPECT_TRUE(Condition("is is not null", table.schema()).matches(table.rowValues(0)));
    // "is null" in any letter case, as textbooks write it.
    EXPECT_TRUE(
        Condition("a IS NOT NULL and is Is Not Null", table.schema()).matches(table.rowValues(0)));
    EXPECT_FALSE(Condition("a is NULL", table.schema()).matches(table.rowValues(0)));
}

}  // namespace
}  // namespace relam

// Value expressions: reading, computing on rows (exact decimals, NULL and its warnings), the
// functions, and LIKE patterns.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/warningprinter.h"
#include "evaluationrules.h"
#include "exception.h"
#include "relam/model/data.h"
#include "relam/operators/likepattern.h"
#include "relam/operators/valueexpression.h"

namespace relam {
namespace {

struct Failed {};

ValueExpression readValue(const std::string& text) {
    return readValueExpression(
        text, [](const ValueMisfit&) { throw Failed(); }, [] { throw Failed(); });
}

// The warnings shown while it lives, as the forms that talk with a person show them, a line each.
class ShownWarnings {
  public:
    ShownWarnings() : printer(out), rules(EvaluationRules{&printer, false}) {}
    // The lines shown so far; then none, and every kind may be shown again.
    std::vector<std::string> take() {
        std::vector<std::string> lines;
        std::istringstream shown(out.str());
        for (std::string line; std::getline(shown, line);) lines.push_back(line);
        out.str("");
        printer.statementBegins();
        return lines;
    }

  private:
    std::ostringstream out;
    cli::WarningPrinter printer;
    ScopedEvaluationRules rules;
};

// The value of `text` on the row a = a, b = b, n = NULL, s = 'Ab c', as "NULL" or the text.
std::string valueOf(const std::string& text, const std::string& a = "7",
                    const std::string& b = "2") {
    const std::vector<Data> row = {Data(a), Data(b), Data(), Data(std::string("Ab c"))};
    BoundValue value(readValue(text), [](const std::string& name) {
        if (name == "a") return 0;
        if (name == "b") return 1;
        if (name == "n") return 2;
        if (name == "s") return 3;
        throw Failed();
    });
    std::string out;
    return value.compute(row.data(), out) ? out : "NULL";
}

TEST(ValueExpression, ComputesArithmeticExactlyWithTheUsualPrecedence) {
    static const struct {
        const char* text;
        const char* a;
        const char* b;
        const char* value;
    } kCases[] = {
        {"a + b * 3", "7", "2", "13"},
        {"(a + b) * 3", "7", "2", "27"},
        {"a - b - 1", "7", "2", "4"},  // left to right
        {"-a + b", "7", "2", "-5"},
        {"- (a - b)", "7", "2", "-5"},
        {"a * -1.50", "7", "2", "-10.5"},
        {"a + b", "0.1", "0.2", "0.3"},  // exact, not binary floating point
        {"a * b", "123456789012345678901234567890", "10", "1234567890123456789012345678900"},
        {"a * b", "-0.25", "-0.4", "0.1"},
        {"a - b", "1.5", "1.5", "0"},
        {"a / b", "7", "2", "3.5"},
        {"a / b", "1", "3", "0.333333333333333"},  // 15 significant digits
        {"a / b", "2", "3", "0.666666666666667"},  // rounded half away from zero
        {"a / b", "-2", "3", "-0.666666666666667"},
        {"a / b", "1000000", "0.001", "1000000000"},
        {"a / b", "0.0001", "8", "0.0000125"},
        {"a % b", "7", "3", "1"},
        {"a % b", "-7", "3", "-1"},  // the dividend's sign, as in SQL
        {"a % b", "7", "-3", "1"},
        {"a % b", "7.5", "2", "1.5"},
        {"a % b", "0.3", "0.1", "0"},
        {"a || b", "7", "2", "72"},
        {"'n' || a + b", "7", "2", "n9"},  // || binds loosest
        {"a || '-' || s", "7", "2", "7-Ab c"},
    };
    for (const auto& c : kCases) EXPECT_EQ(valueOf(c.text, c.a, c.b), c.value) << c.text;
}

TEST(ValueExpression, ComputesTheFunctionsInAnyLetterCase) {
    static const struct {
        const char* text;
        const char* value;
    } kCases[] = {
        {"lower(s)", "ab c"},
        {"UPPER(s)", "AB C"},
        {"upper('é')", "é"},  // ASCII letters only, as SQLite
        {"length(s)", "4"},
        {"length('héllo')", "5"},  // characters, not bytes
        {"substr(s, 2)", "b c"},
        {"substr(s, 2, 2)", "b "},
        {"substr('héllo', 2, 3)", "éll"},
        {"substr(s, -2)", " c"},
        {"substr(s, -9)", "Ab c"},  // a start before the first character still reaches the end
        {"substr(s, -6, 3)", "A"},  // and counts the characters before the first
        {"substr(s, 0, 2)", "A"},   // position 0 stands before the first character
        {"substr(s, 9)", ""},
        {"abs(-a)", "7"},
        {"Abs(-0.50)", "0.5"},
        {"round(2.5)", "3"},
        {"round(-2.5)", "-3"},  // half away from zero
        {"round(2.345, 2)", "2.35"},
        {"round(9.99, 1)", "10"},
        {"round(a / 3, 3)", "2.333"},
        {"round(a, -1)", "7"},  // no negative places, as SQLite
        {"coalesce(n, a)", "7"},
        {"coalesce(n, n)", "NULL"},
        {"Coalesce(n, 'none') || '!'", "none!"},
    };
    for (const auto& c : kCases) EXPECT_EQ(valueOf(c.text), c.value) << c.text;
}

TEST(ValueExpression, IsNullForNullOperandsTextsAndDivisionByZeroAndWarnsOncePerKind) {
    ShownWarnings warnings;
    EXPECT_EQ(valueOf("a + n"), "NULL");
    EXPECT_EQ(valueOf("n || 'x'"), "NULL");
    EXPECT_TRUE(warnings.take().empty()) << "NULL is no trouble";
    EXPECT_EQ(valueOf("a * s"), "NULL");
    EXPECT_EQ(valueOf("s + 1"), "NULL");
    EXPECT_EQ(valueOf("a / (b - 2)"), "NULL");
    EXPECT_EQ(valueOf("a % 0"), "NULL");
    EXPECT_EQ(valueOf("abs(s)"), "NULL");
    const std::vector<std::string> lines = warnings.take();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "relam: warning: 'Ab c' is not a number in a * s: the value is NULL");
    EXPECT_EQ(lines[1], "relam: warning: division by zero in a / (b - 2): the value is NULL");
    EXPECT_TRUE(warnings.take().empty());
}

TEST(ValueExpression, WarnsNothingWhereNobodyListens) {
    // The file form installs no sink: computing must not need one, and a sink installed after
    // the value was bound hears nothing of it.
    std::string out;
    const std::vector<Data> row = {Data(std::string("7"))};
    BoundValue value(readValue("a / 0"), [](const std::string&) { return 0; });
    EXPECT_FALSE(value.compute(row.data(), out));
    ShownWarnings warnings;
    EXPECT_FALSE(value.compute(row.data(), out));
    EXPECT_TRUE(warnings.take().empty());
}

TEST(ValueExpression, RefusesNumbersTooLongToMultiplyInTime) {
    ShownWarnings warnings;
    const std::string huge(5000, '9');
    EXPECT_EQ(valueOf("a * b", huge, huge), "NULL");
    EXPECT_EQ(valueOf("a / b", "1", huge), "NULL");
    // Adding costs the length alone: exact at any length.
    EXPECT_EQ(valueOf("a + 1", huge), "1" + std::string(5000, '0'));
    ASSERT_EQ(warnings.take().size(), 1u);
}

TEST(ValueExpression, RefusesWhatIsNoValueAndNestingTooDeep) {
    for (const char* text : {"", "a +", "* a", "(a", "a)", "lower(a, b)", "substr(a)",
                             "coalesce(a)", "round(a, 1, 2)", "a b", "'open", "a = 1", "nosuch("}) {
        EXPECT_THROW(readValue(text), Failed) << text;
    }
    bool deep = false;
    const std::string nested =
        std::string(kDeepestValue + 1, '(') + "a" + std::string(kDeepestValue + 1, ')');
    try {
        readValueExpression(
            nested, [](const ValueMisfit&) { throw Failed(); },
            [&deep] {
                deep = true;
                throw Failed();
            });
    } catch (const Failed&) {
    }
    EXPECT_TRUE(deep);
    const std::string minuses(100000, '-');
    EXPECT_THROW(readValue(minuses + "a"), Failed);
    // Long but flat is fine.
    std::string sum = "a";
    for (int k = 0; k < 10000; ++k) sum += " + 1";
    EXPECT_EQ(valueOf(sum), "10007");
}

TEST(ValueExpression, ReadsNamesNumbersAndTextsAsTheConditionsDo) {
    ValueExpression v = readValue("R.price*-2 - 'it''s'");
    ASSERT_EQ(v.program.size(), 5u);
    EXPECT_EQ(v.program[0].op, ValueExpression::Op::Attribute);
    EXPECT_EQ(v.program[0].text, "R.price");
    EXPECT_EQ(v.program[1].op, ValueExpression::Op::Constant);
    EXPECT_EQ(v.program[1].text, "-2");
    EXPECT_EQ(v.program[3].text, "it's");
    EXPECT_EQ(v.text, "R.price*-2 - 'it''s'");
    EXPECT_TRUE(v.givesNumber());
    EXPECT_FALSE(readValue("a || b").givesNumber());
}

TEST(LikePattern, MatchesPercentAndUnderscore) {
    static const struct {
        const char* value;
        const char* pattern;
        bool matches;
        bool matchesIgnoringCase;
    } kCases[] = {
        {"Alice", "A%", true, true},
        {"alice", "A%", false, true},
        {"Alice", "%ce", true, true},
        {"Alice", "%LI%", false, true},
        {"Alice", "_lice", true, true},
        {"Alice", "__ice", true, true},
        {"Alice", "_ice", false, false},
        {"Alice", "Alice_", false, false},
        {"", "%", true, true},
        {"", "_", false, false},
        {"", "", true, true},
        {"a", "", false, false},
        {"abcabc", "%b%c", true, true},
        {"abcab", "%b%c", false, false},
        {"aXbXc", "a%b%c", true, true},
        {"ac", "a%%c", true, true},
        {"héllo", "h_llo", true, true},
        {"héllo", "h__llo", false, false},
        {"50%", "50%", true, true},
        {"a_b", "a_b", true, true},
        {"mississippi", "%iss%ip%", true, true},
        {"mississippi", "m%s%s%s%s%i", true, true},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(likeMatches(c.value, c.pattern, false), c.matches)
            << c.value << " like " << c.pattern;
        EXPECT_EQ(likeMatches(c.value, c.pattern, true), c.matchesIgnoringCase)
            << c.value << " ilike " << c.pattern;
    }
}

TEST(LikePattern, AnswersHostilePatternsOnLongValues) {
    // A backtracking matcher takes exponential time here; pieces matched leftmost take one pass.
    const std::string value(200000, 'a');
    EXPECT_FALSE(likeMatches(value, "%a%a%a%a%a%a%a%a%a%a%a%a%b", false));
    EXPECT_TRUE(likeMatches(value + "b", "%a%a%a%a%a%a%a%a%a%a%a%a%b", false));
    EXPECT_FALSE(likeMatches(value, "%aaaaaaaaaaaaaaaaaaaaaaab%", false));
}

}  // namespace
}  // namespace relam

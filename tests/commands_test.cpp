#include "relam/expression/commands.h"

#include <gtest/gtest.h>

#include <string>

#include "evaluationfixture.h"
#include "tablemaker.h"

namespace {

using relam::Command;
using relam::ParameterKind;

std::string syntaxError(int column, const std::string& what) {
    return "error Solution | void interpret(std::string) | Syntax error at column " +
           std::to_string(column) + ": " + what;
}

// Both languages read the one table of commands: whatever a row says, each of them follows.
class CommandsTest : public relam::test::EvaluationTest {
  protected:
    CommandsTest() { addSwapSensitiveTables(); }

    // The length of `text` in characters, which columns count.
    static int characters(const std::string& text) {
        int count = 0;
        for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return count;
    }

    // The operands that a call of c takes.
    static std::string operands(const Command& c) { return c.operands == 1 ? "P" : "P,T"; }
};

TEST_F(CommandsTest, KeywordsAreFoundExactly) {
    for (const Command& c : relam::allCommands()) {
        const std::string keyword = c.keyword;
        SCOPED_TRACE(keyword);
        EXPECT_EQ(relam::findCommand(keyword), &c);
        std::string upper = keyword;
        upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
        for (const std::string& other : {upper, keyword + " ", " " + keyword, keyword + "s"}) {
            EXPECT_EQ(relam::findCommand(other), nullptr) << "'" << other << "'";
        }
    }
    EXPECT_EQ(relam::findCommand(""), nullptr);
    EXPECT_EQ(std::string(relam::nestingCommand().keyword), "join");
    EXPECT_EQ(relam::nestingCommand().operands, 2);
}

TEST_F(CommandsTest, BothLanguagesCallTheSameOperator) {
    for (const Command& c : relam::allCommands()) {
        const std::string keyword = c.keyword;
        SCOPED_TRACE(keyword);
        const std::string call = "(" + operands(c) + ")";
        if (!c.inOperatorCall) {
            // The one-operator language keeps its eleven keywords; a line that calls another
            // is read by the full language, as if it had written its brackets.
            const std::string full = evaluate(keyword + "[]" + call);
            EXPECT_EQ(full.find("Unknown command"), std::string::npos) << full;
            EXPECT_EQ(full.find("Syntax error"), std::string::npos) << full;
            EXPECT_EQ(evaluate(keyword + call), full);
            continue;
        }
        // A table, or the operator's own refusal of these operands: never a failed lookup.
        const std::string got = evaluate(keyword + call);
        EXPECT_EQ(got.find("Unknown command"), std::string::npos) << got;
        EXPECT_EQ(got.find("Missing operand"), std::string::npos) << got;
        EXPECT_EQ(evaluate(keyword + "[]" + call), got);
    }
}

TEST_F(CommandsTest, TheFullLanguageChecksOperandsAndParameters) {
    for (const Command& c : relam::allCommands()) {
        const std::string keyword = c.keyword;
        SCOPED_TRACE(keyword);
        if (c.operands == 1) {
            EXPECT_EQ(evaluate(keyword + "[](P,Q)"),
                      syntaxError(1, "'" + keyword + "' takes one operand"));
        } else {
            EXPECT_EQ(evaluate(keyword + "[](P)"),
                      syntaxError(1, "'" + keyword + "' takes two operands"));
        }
        const std::string withParameter = evaluate(keyword + "[x](" + operands(c) + ")");
        if (c.parameter == ParameterKind::None) {
            EXPECT_EQ(withParameter,
                      syntaxError(characters(keyword) + 1, "'" + keyword + "' takes no parameter"));
        } else {
            // Read and passed on: either a table or the operator's own refusal of "x".
            EXPECT_EQ(withParameter.find("Syntax error"), std::string::npos) << withParameter;
        }
    }
}

}  // namespace

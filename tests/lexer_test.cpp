#include "relam/expression/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "relam/expression/expressionparser.h"

namespace {

using relam::BlockComments;
using relam::ByteRole;
using relam::Position;
using relam::ProgramScanner;

// The text with each byte replaced by the letter of its role: c code, t text, # comment.
std::string roles(const std::string& text, BlockComments blocks) {
    ProgramScanner scanner(blocks);
    std::string out;
    auto note = [&out](char, ByteRole role, Position) {
        out += role == ByteRole::Code ? 'c' : role == ByteRole::Text ? 't' : '#';
    };
    for (char c : text) scanner.take(c, note);
    scanner.finish(note);
    return out;
}

TEST(ProgramScanner, TellsCodeTextsAndComments) {
    struct Case {
        std::string text;
        BlockComments blocks;
        std::string roles;
    };
    const Case cases[] = {
        {"a-b", BlockComments::On, "ccc"},
        {"a--b\nc", BlockComments::On, "c###cc"},
        {"'--'x", BlockComments::On, "ttttc"},
        // A doubled quote closes and opens again: the text goes on.
        {"'O''B' x", BlockComments::On,
         "tttttt"
         "cc"},
        {"a/*'*/b", BlockComments::On, "c#####c"},
        {"a/*/b*/c", BlockComments::On, "c######c"},
        {"/**/-", BlockComments::On, "####c"},
        {"a/*b", BlockComments::Off, "cccc"},
        {"a/b", BlockComments::On, "ccc"},
        {"x -", BlockComments::On, "ccc"},
        {"x /", BlockComments::On, "ccc"},
    };
    for (const Case& c : cases) EXPECT_EQ(roles(c.text, c.blocks), c.roles) << c.text;
}

TEST(ProgramScanner, PositionsCountCharactersAndLines) {
    ProgramScanner scanner(BlockComments::On, Position{3, 7});
    std::vector<Position> starts;
    const std::string text = "π\n σ-x";
    for (char c : text) {
        scanner.take(c, [&starts](char b, ByteRole, Position at) {
            if ((static_cast<unsigned char>(b) & 0xC0) != 0x80) starts.push_back(at);
        });
    }
    scanner.finish([](char, ByteRole, Position) {});
    ASSERT_EQ(starts.size(), 6u);
    const int expected[][2] = {{3, 7}, {3, 8}, {4, 1}, {4, 2}, {4, 3}, {4, 4}};
    for (std::size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(starts[i].line, expected[i][0]) << i;
        EXPECT_EQ(starts[i].column, expected[i][1]) << i;
    }
}

// A locator asked for positions in any order, as a reader that goes back to try another
// reading asks, gives each the position that a fresh walk from the start gives: on the first
// line (which starts at the origin's column), across line ends and within characters of
// several bytes.
TEST(SourceLocator, PositionsAskedBackwardsAreThoseOfAFreshWalk) {
    const std::string text = "π a\nσ é = 'x'\n\n  ⋈ b";
    const std::size_t offsets[] = {20, 3, 12, 0, 25, 6, 5, 14, 2, 21, 9, 4, 25, 0};
    for (const Position origin : {Position{3, 7}, Position{0, 1}}) {
        relam::SourceLocator reused(text, origin);
        for (std::size_t offset : offsets) {
            relam::SourceLocator fresh(text, origin);
            const Position want = fresh.at(offset);
            const Position got = reused.at(offset);
            EXPECT_EQ(got.line, want.line) << offset;
            EXPECT_EQ(got.column, want.column) << offset;
        }
    }
}

// The parser reads every parameter when it reads the program, and keeps where each part of it
// stands.
TEST(ParsedTree, ParametersAreReadWithThePositionsOfTheirParts) {
    const std::string program =
        "X = π[ a,  bé ](R);\n"
        "σ[x = 'é' and\n   y > 2](τ[y desc](γ[k; count(*) -> n](X)))";
    std::vector<relam::Statement> statements = relam::ExpressionParser::parseProgram(program);
    ASSERT_EQ(statements.size(), 2u);

    const relam::SyntaxNode& project = statements[0].nodes[0];
    ASSERT_NE(project.command, nullptr);
    EXPECT_EQ(project.command->operation, relam::Operation::Project);
    EXPECT_EQ(project.column, 5);
    const auto& list = std::get<relam::ProjectionList>(project.parameter->value);
    EXPECT_EQ(list.text, "a,bé");
    ASSERT_EQ(list.names.size(), 2u);
    EXPECT_EQ(list.names[1].name, "bé");
    EXPECT_EQ(list.names[1].at.line, 1);
    EXPECT_EQ(list.names[1].at.column, 12);

    const std::vector<relam::SyntaxNode>& nodes = statements[1].nodes;
    const auto& condition = std::get<relam::ConditionTree>(nodes[0].parameter->value);
    ASSERT_EQ(condition.comparisons.size(), 2u);
    // After the text 'é', one character wide, on the second line of the program.
    EXPECT_EQ(condition.comparisons[0].right.at.column, 7);
    EXPECT_EQ(condition.comparisons[1].left.at.line, 3);
    EXPECT_EQ(condition.comparisons[1].left.at.column, 4);
    EXPECT_TRUE(condition.comparisons[1].left.word);
    EXPECT_FALSE(condition.comparisons[0].right.word);

    const auto& keys = std::get<relam::SortKeys>(nodes[1].parameter->value);
    ASSERT_EQ(keys.keys.size(), 1u);
    EXPECT_TRUE(keys.keys[0].descending);
    EXPECT_EQ(keys.keys[0].at.column, 13);

    const auto& grouping = std::get<relam::Grouping>(nodes[2].parameter->value);
    ASSERT_EQ(grouping.aggregates.size(), 1u);
    EXPECT_EQ(grouping.groupByAt[0].column, 23);
    EXPECT_EQ(grouping.aggregates[0].at.column, 26);
}

// A parameter that its command cannot read is kept with its report; the workbench raises it
// at once, before any table is needed, and the file form when it evaluates the node.
TEST(ParsedTree, AnUnreadableParameterKeepsItsReport) {
    std::vector<relam::Statement> statements =
        relam::ExpressionParser::parseProgram("project[a](R); group[a](S); sort[b](T)");
    EXPECT_EQ(statements[0].nodes[0].parameter->error, nullptr);
    std::exception_ptr first = relam::ExpressionParser::firstParameterError(statements);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, statements[1].nodes[0].parameter->error);
}

}  // namespace

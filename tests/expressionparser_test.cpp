/*
 * Tests the bracketed expression language. ExpressionParser::appliesTo decides whether a line goes
 * to the full parser or to the one-operator parser. Solution then builds a tree from the line
 * against the fixture's database handle. The fixture turns that tree into a shape string, or turns
 * the raised error into a described string, so each case compares one text. The cases cover
 * parameters and nesting, the column each syntax error names, the order of table lookups, the
 * operator call each keyword reaches, and evaluation order. They also check that old one-operator
 * lines keep their meaning and that ten-thousand-level nesting runs on a small stack.
 */
#include "relam/expression/expressionparser.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "evaluationfixture.h"
#include "exception.h"
#include "relam/expression/solution.h"
#include "relam/operators/tableaction.h"
#include "safepointer.h"
#include "smallstack.h"
#include "tablemaker.h"

namespace {

using relam::Database;
using relam::ExpressionParser;
using relam::NodeType;
using relam::Solution;
using relam::Table;
using relam::test::makeTable;

using relam::test::describe;
using relam::test::outcome;
using relam::test::render;
using relam::test::shape;

// Expected text for a syntax error raised by Solution's interpret; columns count from 1 at the
// line's first character.
std::string syntaxError(int column, const std::string& what) {
    return "error Solution | void interpret(std::string) | Syntax error at column " +
           std::to_string(column) + ": " + what;
}

// Expected text for a name Database::getTableNamed cannot find; an empty or blank operand yields
// the empty name here.
std::string lookupError(const std::string& name) {
    return "error Database | const Table& getTableNamed(std::string) | There is no table "
           "named: '" +
           name + "'!";
}

// A database behind its handle, holding the handle's creator share, with tables that every
// operator accepts and whose pairs give different results when swapped.
class ExpressionParserTest : public relam::test::EvaluationTest {
  protected:
    // "A B" shows that a table name may hold an inner blank. R and U share attribute c, so joins
    // and theta joins over them have matching values to compare.
    ExpressionParserTest() {
        addSwapSensitiveTables();
        add(makeTable("A B", {"x int"}, {{"5"}}));
        add(makeTable("R", {"a int", "b string", "c int"},
                      {{"1", "x", "5"}, {"2", "x", "2"}, {"3", "y", "7"}, {"4", "x", "9"}}));
        add(makeTable("U", {"c int", "d string"}, {{"2", "p"}, {"6", "q"}}));
    }

    // The tree that e gives through the Solution, or the error its construction raised.
    // Checks that the Solution's share is returned either way.
    std::string tree(const std::string& e) {
        // Either the tree's shape or the error text, never both, so a case can expect a tree or an
        // error with one comparison.
        std::string result;
        try {
            Solution solution(&handle, e);
            result = shape(solution.getTree().getRoot());
        } catch (const Exception& error) {
            result = describe(error);
        }
        // Solution takes a share of the handle while it lives. The count must be back to 1 whether
        // construction succeeded or threw.
        EXPECT_EQ(handle.getCount(), 1) << e;
        return result;
    }

    // The tree that the full parser alone builds from e.
    std::string parsedTree(const std::string& e) {
        // Bypasses Solution and appliesTo, so even a one-operator line is read by the full parser
        // into a fresh tree.
        arbo::BinaryTree<NodeType> built;
        try {
            ExpressionParser(e).build(handle.getData(), built);
        } catch (const Exception& error) {
            return describe(error);
        }
        return shape(built.getRoot());
    }
};

// The full language is chosen when "[" comes before the first "(". A line with no "(" is full only
// as a program of assignments and names, as "X = A; X" and "T=R" are. "project[a]" and the empty
// line are not.
TEST(ExpressionParserSwitchTest, BracketBeforeTheFirstParenthesisSelectsTheFullLanguage) {
    struct Case {
        const char* line;
        bool full;
    };
    static const Case cases[] = {
        {"union[](A,B)", true},
        {"project[a](R)", true},
        {"x[(", true},
        {"select[(a = 1)](R)", true},  // the first "(" is inside the brackets
        {"A,B[x](C)", true},
        {"union(A,B)", false},
        {"project(select[a](R))", false},  // "[" only after the first "("
        {"project (A)", false},
        {"project[a]", false},  // no "(": no first token
        {"X = A; X", true},     // a program of names alone
        {"T=R", true},
        {"X = A; union[](X, B)", true},
        {"union(X = A)", false},
        {"", false},
        {"]](A)", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpressionParser::appliesTo(c.line), c.full) << c.line;
}

// A one-operand node prints "_" for its empty right child. Parameters lose surrounding blanks but
// keep inner ones, and an empty "[]" prints nothing. Operands past the second nest to the right as
// joins: "union[](A,B,C,D)" becomes union(A,join(B,join(C,D))).
TEST_F(ExpressionParserTest, BuildsTreesWithParameters) {
    struct Case {
        const char* expression;
        const char* tree;
    };
    static const Case cases[] = {
        {"project[a,c](R)", "project[a,c](R,_)"},
        {"project[ a , c ](R)", "project[a,c](R,_)"},
        {"project[\ta,  b c ,](R)", "project[a,b c,](R,_)"},
        {"select[b = 'x' and c > 3](R)", "select[b = 'x' and c > 3](R,_)"},
        {"select[  b = ' x '  ](R)", "select[b = ' x '](R,_)"},
        {"select[b = ']x[' or b = '['](R)", "select[b = ']x[' or b = '['](R,_)"},
        {"select[[a[b]]](R)", "select[[a[b]]](R,_)"},
        {"rename[S2](R)", "rename[S2](R,_)"},
        {"tetajoin[R.a < U.c](R,U)", "tetajoin[R.a < U.c](R,U)"},
        {"project[](A)", "project(A,_)"},
        {"union[](A,B)", "union(A,B)"},
        {"union[ \t](A,B)", "union(A,B)"},
        {"union[](A, minus(B,C))", "union(A,minus(B,C))"},
        {"union[](A,B,C,D)", "union(A,join(B,join(C,D)))"},
        {"union[](A, minus(B, C, D), C)", "union(A,join(minus(B,join(C,D)),C))"},
        {" \tjoin \t[] ( A\t,  B ) \t", "join(A,B)"},
        {"cut[](A B , A)", "cut(A B,A)"},
        {"join[](project[a](R), select[c > 1](U))", "join(project[a](R,_),select[c > 1](U,_))"},
        {"project[a](select[c > 1](join[](R, rename[V](U))))",
         "project[a](select[c > 1](join(R,rename[V](U,_)),_),_)"},
        {"union[](product(A, S), product(select[x > 1](B), S), A)",
         "union(product(A,S),join(product(select[x > 1](B,_),S),A))"},
        {"halfjoin[](divide(P, project(S)), tetajoin[P.y = T.y](P, T))",
         "halfjoin(divide(P,project(S,_)),tetajoin[P.y = T.y](P,T))"},
    };
    for (const Case& c : cases) EXPECT_EQ(tree(c.expression), c.tree) << c.expression;
}

// Each error points at a fixed character. For "missing ')'" that is the innermost "(" still open:
// in "join[](A, minus(B, C" it is the "(" after minus, at column 16. For "expected '('" past the
// end it is one column after the last character: the 21-character "join[](A, select[(a)]" gives
// 22.
TEST_F(ExpressionParserTest, SyntaxErrorsNameTheirColumn) {
    struct Case {
        const char* expression;
        int column;
        const char* what;
    };
    static const Case cases[] = {
        // Unknown keywords, pointed at by their first character.
        {"projekt[a](R)", 1, "unknown keyword 'projekt', did you mean 'project'?"},
        {"Project[a](R)", 1, "unknown keyword 'Project', did you mean 'project'?"},
        {"  union x[](A,B)", 3, "unknown keyword 'union x', did you mean 'union'?"},
        {"join[](A, Union(B,C))", 11, "unknown keyword 'Union', did you mean 'union'?"},
        {"join[](A,  projekt [a](B))", 12, "unknown keyword 'projekt', did you mean 'project'?"},
        {"join[](A, ()B)", 11, "unknown keyword ''"},
        {"[a](A)", 1, "unknown keyword ''"},
        {"join[](A(B, C))", 8, "unknown keyword 'A'"},
        // Brackets never closed, pointed at by the "[".
        {"select[a = 1(R)", 7, "missing ']'"},
        {"select[[a = 1](R)", 7, "missing ']'"},
        {"select[b = ']'(R)", 7, "missing ']'"},
        {"join[](A, select[b = 'x](B))", 17, "missing ']'"},
        // A parameter where none is taken, pointed at by the "[".
        {"union[x](A,B)", 6, "'union' takes no parameter"},
        {"join[](A, union[ x ](B,C))", 16, "'union' takes no parameter"},
        {"halfjoin[[]](A,B)", 9, "'halfjoin' takes no parameter"},
        // The character found instead of "(", or the column after the line's end.
        {"project[a] x(R)", 12, "expected '('"},
        {"project[a]](R)", 11, "expected '('"},
        {"join[](A, select[(a)]", 22, "expected '('"},
        {"join[](A, select[(a)]   ", 25, "expected '('"},
        // The character found instead of "," or ")".
        {"join[](project[a](R) x, B)", 22, "expected ',' or ')'"},
        {"union[](A, minus(B,C) (D))", 23, "expected ',' or ')'"},
        {"union[](A, minus(B,C)[x])", 22, "expected ',' or ')'"},
        // The innermost "(" still open at the line's end.
        {"join[](A, B", 7, "missing ')'"},
        {"join[](A, minus(B, C)", 7, "missing ')'"},
        {"join[](A, minus(B, C", 16, "missing ')'"},
        {"join[](A,", 7, "missing ')'"},
        {"union[](", 8, "missing ')'"},
        // The first non-blank character after the expression.
        {"join[](A,B) x", 13, "text after the expression"},
        {"join[](A,B))", 12, "text after the expression"},
        {"join[](A,B)  (C)", 14, "text after the expression"},
        {"A,B[x](C)", 2, "text after the expression"},
        // Operand counts, pointed at by the keyword.
        {"project[a](R, U)", 1, "'project' takes one operand"},
        {"join[](A,  select[x](B, C))", 12, "'select' takes one operand"},
        {"union[](A)", 1, "'union' takes two operands"},
        {"join[]()", 1, "'join' takes two operands"},
        {"join[](A, tetajoin[x](B))", 11, "'tetajoin' takes two operands"},
        // With several errors, the first met reading left to right.
        {"project[](A, B(C))", 1, "'project' takes one operand"},
        {"union[](A(B))", 9, "unknown keyword 'A'"},
        {"union[x](A", 6, "'union' takes no parameter"},
        {"projekt[a(R)", 1, "unknown keyword 'projekt', did you mean 'project'?"},
        {"join[](A, B) ) projekt(", 14, "text after the expression"},
        {"union[](A) x", 1, "'union' takes two operands"},
        // Syntax is checked before any table is looked up.
        {"join[](X, B) x", 14, "text after the expression"},
        {"join[](X, union[](A))", 11, "'union' takes two operands"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tree(c.expression), syntaxError(c.column, c.what)) << c.expression;
}

// A lookup uses the operand's text trimmed of surrounding blanks and tabs, so "  No pe \t" looks
// for "No pe". The lookups run in reading order, so Z is reported before Y.
TEST_F(ExpressionParserTest, TablesAreLookedUpLeftToRightAfterTrimming) {
    struct Case {
        const char* expression;
        const char* missing;
    };
    static const Case cases[] = {
        {"join[](project[a](X), Y)", "X"},
        {"join[](A, minus(Y, X))", "Y"},
        {"union[](A, minus(B, C, D, Z), Y)", "Z"},
        {"join[](  No pe \t, B)", "No pe"},
        {"project[](  )", ""},
        {"union[](A, )", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tree(c.expression), lookupError(c.missing)) << c.expression;
    // Lookups find the first table of a name, and each leaf keeps its own copy.
    Solution solution(&handle, "union[](A, A)");
    // Renaming the database's A after the build leaves the right leaf named A. The leaf therefore
    // holds a table of its own, not the database's.
    arbo::Node<NodeType>* root = solution.getTree().getRoot();
    EXPECT_EQ(render(root->getLeftChild()->getValue().getTable()), render(table("A")));
    handle.getData().getTableNamed("A").setName("A2");
    EXPECT_EQ(root->getRightChild()->getValue().getTable().getName(), "A");
}

// With no database, a malformed line still reports its syntax error. Only a well-formed line
// reaches the "No database set!" check.
TEST_F(ExpressionParserTest, WithoutDatabaseSyntaxStillComesFirst) {
    // The lambda throws inside Solution's constructor before its return, so outcome reports that
    // error.
    EXPECT_EQ(outcome([] {
                  Solution solution(nullptr, "join[](A");
                  return Table("", relam::Attributes());
              }),
              syntaxError(7, "missing ')'"));
    EXPECT_EQ(outcome([] {
                  Solution solution(nullptr, "join[](A,B)");
                  return Table("", relam::Attributes());
              }),
              "error Solution | void interpret(std::string) | No database set!");
}

// Each expression's evaluated result must equal what calling the operator functions directly, in
// the same nesting, returns.
TEST_F(ExpressionParserTest, ParametersReachTheirOperators) {
    struct Case {
        const char* expression;
        std::function<Table()> direct;
    };
    const Case cases[] = {
        {"project[ a , c ](R)", [&] { return relam::projection(table("R"), "a,c", true); }},
        {"select[b = 'x' and c > 3](R)",
         [&] { return relam::select(table("R"), "b = 'x' and c > 3", true); }},
        {"rename[ S2 ](R)", [&] { return relam::rename(table("R"), "S2", true); }},
        {"tetajoin[R.a < U.c](R, U)",
         [&] { return relam::tetaJoin(table("R"), table("U"), "R.a < U.c", true); }},
        {"project[a](select[c > 1](join[](R, rename[V](U))))",
         [&] {
             Table joined = relam::join(table("R"), relam::rename(table("U"), "V"), true);
             return relam::projection(relam::select(joined, "c > 1", true), "a", true);
         }},
        {"divide[](project[x, y](P), select[y = 'a' or y = 'b'](S))",
         [&] {
             return relam::divide(relam::projection(table("P"), "x,y", true),
                                  relam::select(table("S"), "y = 'a' or y = 'b'", true), true);
         }},
        {"tetajoin[L.a < U.c](rename[L](project[a](R)), U)",
         [&] {
             Table left = relam::rename(relam::projection(table("R"), "a", true), "L", true);
             return relam::tetaJoin(left, table("U"), "L.a < U.c", true);
         }},
        {"minus[](P, cut(P, Q))",
         [&] { return relam::minus(table("P"), relam::cut(table("P"), table("Q"), true), true); }},
    };
    for (const Case& c : cases) {
        const std::string want = expected([&] { return c.direct(); });
        // The direct result must be a table, so a case cannot pass by two identical errors
        // matching.
        EXPECT_EQ(want.rfind("table ", 0), 0u) << c.expression << ": " << want;
        EXPECT_EQ(evaluate(c.expression), want) << c.expression;
    }
}

// Both operands would fail. Getting the right one's error shows the right operand is evaluated
// first.
TEST_F(ExpressionParserTest, RightOperandIsEvaluatedBeforeTheLeft) {
    // Both operands fail; the error reported is the right one's.
    const std::string right = outcome([&] { return relam::select(table("B"), "yy = 1", true); });
    ASSERT_EQ(right.rfind("error ", 0), 0u) << right;
    EXPECT_EQ(evaluate("union[](select[zz = 1](A), select[yy = 1](B))"), right);
    // Operator errors pass through unchanged and add nothing.
    const std::string unknown = outcome([&] { return relam::projectAsListed(table("R"), "q"); });
    ASSERT_EQ(unknown.rfind("error ", 0), 0u) << unknown;
    EXPECT_EQ(evaluate("join[](A, project[q](R))"), unknown);
}

// Every expression of the one-operator language with a valid operand count gives the same
// tree and the same result whether it is read by the one-operator parser, by the full parser
// directly, or switched to the full language with "[]".
TEST_F(ExpressionParserTest, OneOperatorExpressionsKeepTheirMeaning) {
    struct Case {
        const char* keyword;
        std::vector<const char*> operands;
    };
    static const Case cases[] = {
        {"rename", {"P"}},
        {"project", {"P"}},
        {"select", {"P"}},
        {"product", {"P", "S"}},
        {"product", {"A", "S", "T"}},
        {"union", {"P", "Q"}},
        {"union", {"A", "B", "C"}},
        {"minus", {"P", "Q"}},
        {"minus", {"A", "B", "C", "D"}},
        {"divide", {"P", "S"}},
        {"divide", {"P", "S", "S"}},
        {"cut", {"P", "Q"}},
        {"cut", {"A", "A", "B"}},
        {"join", {"P", "T"}},
        {"join", {"A", "B", "C", "D"}},
        {"tetajoin", {"P", "T"}},
        {"tetajoin", {"P", "Q", "T"}},
        {"halfjoin", {"P", "T"}},
        {"halfjoin", {"P", "T", "S"}},
    };
    // Builds "keyword(ops)" and "keyword[](ops)" from the same comma-joined operands, for example
    // "union(A,B,C)" and "union[](A,B,C)".
    for (const Case& c : cases) {
        std::string operands;
        for (const char* operand : c.operands)
            operands += std::string(operands.empty() ? "" : ",") + operand;
        const std::string plain = std::string(c.keyword) + "(" + operands + ")";
        const std::string bracketed = std::string(c.keyword) + "[](" + operands + ")";
        // The plain form must go to the one-operator parser and the bracketed form to the full
        // one, or the comparison below tests one parser against itself.
        ASSERT_FALSE(ExpressionParser::appliesTo(plain)) << plain;
        ASSERT_TRUE(ExpressionParser::appliesTo(bracketed)) << bracketed;

        const std::string before = tree(plain);
        // The plain line must build a tree, not an error, before the other two readings are
        // compared with it.
        EXPECT_EQ(before.rfind("error", 0), std::string::npos) << plain << ": " << before;
        EXPECT_EQ(parsedTree(plain), before) << plain;
        EXPECT_EQ(tree(bracketed), before) << bracketed;

        // An operator such as divide may still fail on these tables; only an error raised by
        // Solution itself would mean a keyword the evaluator lacks.
        const std::string result = evaluate(plain);
        // Every keyword is known to the evaluator; an operator's own error may pass through.
        EXPECT_EQ(result.find("error Solution"), std::string::npos) << plain << ": " << result;
        EXPECT_EQ(evaluate(bracketed), result) << bracketed;
    }
}

// Each deep expression runs through runOnSmallStack at ten thousand levels. Every form must
// evaluate to E itself, since selecting x = 1 keeps E's one row and joining E with itself keeps it
// too.
TEST_F(ExpressionParserTest, DeepNestingKeepsToTheStack) {
    add(makeTable("E", {"x int"}, {{"1"}}));
    Table want = table("E");
    // The evaluated value is named "result", so the expected table is renamed to match.
    want.setName("result");
    const int depth = 10000;

    // Ten thousand one-operand operators around one table, alternating with and without
    // brackets.
    std::string selects;
    // Even levels carry a condition and odd levels have none, so both the bracketed and the
    // unbracketed one-operand forms are nested.
    for (int i = 0; i < depth; ++i) selects += i % 2 == 0 ? "select[x = 1](" : "select(";
    selects += "E" + std::string(depth, ')');
    // Ten thousand joins, each with a nested join as its right operand.
    std::string joins;
    for (int i = 0; i < depth; ++i) joins += "join[](E, ";
    joins += "E" + std::string(depth, ')');
    // A condition ten thousand parentheses deep.
    const std::string condition = std::string(depth, '(') + "x = 1" + std::string(depth, ')');
    const std::string deepCondition = "select[" + condition + "](E)";

    for (const std::string& e : {selects, joins, deepCondition}) {
        std::string got;
        runOnSmallStack([&] { got = evaluate(e); });
        EXPECT_EQ(got, "table " + render(want)) << e.substr(0, 40);
    }
    // An error deep inside is found without recursion too.
    std::string unclosed;
    for (int i = 0; i < depth; ++i) unclosed += "project[x](";
    unclosed += "E";
    std::string got;
    runOnSmallStack([&] { got = tree(unclosed); });
    // Each "project[x](" is 11 characters, so the last, innermost "(" is at column 11 × 9999 + 11
    // = 110000, and that is the column the missing ')' names.
    EXPECT_EQ(got, syntaxError(11 * (depth - 1) + 11, "missing ')'"));
}

}  // namespace

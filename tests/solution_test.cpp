/*
 * Tests how Solution turns a bracketed operator line into a binary tree of command nodes over
 * table leaves, and how it evaluates that tree against the database held by the fixture's handle.
 * Evaluation appends a table named "result". The fixture's evaluate yields either "table "
 * followed by that table rendered, or "error Source | function | message". Most tests compare that
 * text with expected or outcome of calling the relam operators directly on the same tables. Others
 * inspect the parsed tree through shape or by walking its nodes, and check that a Solution holds
 * exactly one extra share of the handle while it lives.
 */
#include "relam/expression/solution.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "evaluationfixture.h"
#include "exception.h"
#include "relam/model/attributes.h"
#include "relam/model/data.h"
#include "relam/model/row.h"
#include "relam/operators/tableaction.h"
#include "safepointer.h"
#include "smallstack.h"
#include "tablemaker.h"

namespace {

using relam::Attributes;
using relam::Data;
using relam::Database;
using relam::NodeType;
using relam::Row;
using relam::Solution;
using relam::Table;
using relam::test::makeTable;

using relam::test::describe;
using relam::test::outcome;
using relam::test::render;
using relam::test::shape;

// A database behind its handle, holding the handle's creator share, with tables whose pairs
// give different results under every two-table operator when swapped.
class SolutionTest : public relam::test::EvaluationTest {
  protected:
    SolutionTest() {
        addSwapSensitiveTables();
        // The name "A(B" holds a parenthesis, so the case "join(A(B,C)" can only parse if this
        // table exists: only the first "(" separates the command from its operands, and the rest
        // is read as the operand "A(B".
        add(makeTable("A(B", {"x int"}, {{"9"}}));
    }
};

// The shape string writes each node as value(left,right) and "_" for a missing child. Operands
// past the second nest as right-leaning join nodes, text after the closing parenthesis is dropped,
// and a line with no "(" yields no tree.
TEST_F(SolutionTest, ParserBuildsTheTreeShapes) {
    struct Case {
        const char* expression;
        const char* tree;  // "" for no tree at all
    };
    static const Case cases[] = {
        {"join(A,B)", "join(A,B)"},
        {"union(A,B,C)", "union(A,join(B,C))"},
        {"product(A,B,C,D)", "product(A,join(B,join(C,D)))"},
        {"project(A)", "project(A,_)"},
        {"join(A,B)xyz", "join(A,B)"},
        {"join(A,B)C)", "join(A,join(B,C))"},
        {"join(A,B", "join(A,_)"},
        {"join(A", "join(_,_)"},
        {"join(", "join(_,_)"},
        {"project (A)", "project (A,_)"},
        {"Union(A,B)", "Union(A,B)"},
        {"(A,B)", "(A,B)"},
        {"join(A(B,C)", "join(A(B,C)"},  // only the first "(" separates
        {"join(A,B(C", "join(A,_)"},     // "B(C" is lost: nothing ends it
        {"a.b c(A)", "a.b c(A,_)"},
        {"A,B)", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        Solution solution(&handle, c.expression);
        // A line with no tree has a null root, which shape renders as "_".
        EXPECT_EQ(shape(solution.getTree().getRoot()), c.tree[0] ? c.tree : "_");
    }
}

TEST_F(SolutionTest, LeavesKeepTheTablesAsTheyWereWhenParsed) {
    Solution solution(&handle, "join(A,B)");
    const std::string parsed = render(table("A"));
    // Adding a row to the database's A after parsing must not reach the leaf, because the leaf
    // holds the table as it was at parse time.
    db().getTableNamed("A").setRow(Row({Data("7")}));
    arbo::Node<NodeType>* leaf = solution.getTree().getRoot()->getLeftChild();
    EXPECT_EQ(render(leaf->getValue().getTable()), parsed);
    // Leaves are linked back to their parent, not only reached from it.
    EXPECT_EQ(leaf->getParent(), solution.getTree().getRoot());
}

// A missing operand makes the constructor rethrow the database lookup error unchanged, release its
// share of the handle, and add no table.
TEST_F(SolutionTest, UnknownOperandFailsTheParseAndReturnsTheShare) {
    struct Case {
        const char* name;
        const char* expression;
        const char* token;
    };
    static const Case cases[] = {
        {"extra closing parenthesis", "join(A,B))", ""},
        {"empty first operand", "join(,A)", ""},
        {"missing last operand", "join(A,X)", "X"},
        {"missing operand after a join node", "union(A,B,X,C)", "X"},
        {"first failure in text order", "join(X,Y)", "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted per case so that a failed parse is shown to leave the table count as it was.
        const int tables = db().getTableNumber();
        try {
            Solution solution(&handle, c.expression);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.getSource(), "Database");
            EXPECT_EQ(e.getFunction(), "const Table& getTableNamed(std::string)");
            EXPECT_EQ(e.getMessage(), std::string("There is no table named: '") + c.token + "'!");
        }
        // Only the creator's share remains, so the failed constructor gave its share back.
        EXPECT_EQ(handle.getCount(), 1);
        EXPECT_EQ(db().getTableNumber(), tables);
    }
}

TEST_F(SolutionTest, KeywordsCallTheirOperatorsWithLeftOperandFirst) {
    using Direct = std::function<Table(const Table&, const Table&)>;
    struct Case {
        const char* keyword;
        const char* left;
        const char* right;  // null for a one-operand keyword
        Direct direct;
    };
    // Each direct call uses an empty parameter text and true, which are the same arguments the
    // keyword's evaluation must pass for the renderings to match.
    const Case cases[] = {
        {"rename", "P", nullptr,
         [](const Table& l, const Table&) { return relam::rename(l, "", true); }},
        {"project", "P", nullptr,
         [](const Table& l, const Table&) { return relam::projection(l, "", true); }},
        {"select", "P", nullptr,
         [](const Table& l, const Table&) { return relam::select(l, "", true); }},
        {"product", "P", "S",
         [](const Table& l, const Table& r) { return relam::product(l, r, true); }},
        {"union", "P", "Q", [](const Table& l, const Table& r) { return relam::uni(l, r, true); }},
        {"minus", "P", "Q",
         [](const Table& l, const Table& r) { return relam::minus(l, r, true); }},
        {"divide", "P", "S",
         [](const Table& l, const Table& r) { return relam::divide(l, r, true); }},
        {"cut", "P", "Q", [](const Table& l, const Table& r) { return relam::cut(l, r, true); }},
        {"join", "P", "T", [](const Table& l, const Table& r) { return relam::join(l, r, true); }},
        {"tetajoin", "P", "T",
         [](const Table& l, const Table& r) { return relam::tetaJoin(l, r, "", true); }},
        {"halfjoin", "P", "T",
         [](const Table& l, const Table& r) { return relam::halfJoin(l, r, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        const std::string keyword = c.keyword;
        const Table& l = table(c.left);
        // A one-operand keyword reads its left operand only; a right one is parsed and ignored.
        const Table& r = table(c.right != nullptr ? c.right : "Q");
        // The operand text names the same right table as r, so both evaluations below read the
        // same tables as the direct call.
        const std::string operands = std::string(c.left) + "," + (c.right ? c.right : "Q");

        const std::string want = expected([&] { return c.direct(l, r); });
        EXPECT_EQ(evaluate(keyword + "(" + operands + ")"), want);
        if (c.right == nullptr) {
            EXPECT_EQ(evaluate(keyword + "(" + c.left + ")"), want);
            continue;
        }
        // The operands of this case tell the two orders apart, so the check above can fail.
        EXPECT_NE(expected([&] { return c.direct(r, l); }), want);
    }
}

// For example, minus(A,B,C,D) is minus(A, join(B, join(C,D))): the innermost join of C and D is
// built first.
TEST_F(SolutionTest, MoreOperandsNestUnderJoinsEvaluatedRightFirst) {
    EXPECT_EQ(evaluate("union(A,B,C)"), expected([&] {
                  return relam::uni(table("A"), relam::join(table("B"), table("C"), true), true);
              }));
    EXPECT_EQ(evaluate("minus(A,B,C,D)"), expected([&] {
                  Table inner = relam::join(table("C"), table("D"), true);
                  return relam::minus(table("A"), relam::join(table("B"), inner, true), true);
              }));
}

// Each error carries only the source, function and message, with no text added around them.
// Command names match exactly, so a capital letter or a trailing blank ("project ") is unknown. A
// binary command given one operand fails only when it is evaluated, not when it is parsed.
TEST_F(SolutionTest, EvaluationErrorsAddNothing) {
    struct Case {
        const char* expression;
        const char* function;
        const char* message;
    };
    static const Case cases[] = {
        {"Union(A,B)", "Table execute(Node<NodeType>*)", "Unknown command: 'Union'!"},
        {"JOIN(A,B)", "Table execute(Node<NodeType>*)", "Unknown command: 'JOIN'!"},
        {"project (A)", "Table execute(Node<NodeType>*)", "Unknown command: 'project '!"},
        {"joins(A,B)", "Table execute(Node<NodeType>*)", "Unknown command: 'joins'!"},
        {"join(A)", "Table execute(Node<NodeType>*)", "Missing operand for command: 'join'!"},
        {"union(A,B", "Table execute(Node<NodeType>*)", "Missing operand for command: 'union'!"},
        {"tetajoin(A)", "Table execute(Node<NodeType>*)",
         "Missing operand for command: 'tetajoin'!"},
        {"A,B)", "void execute()", "Cant execute Binary tree!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(evaluate(c.expression),
                  std::string("error Solution | ") + c.function + " | " + c.message);
    }
}

// A line that the one-operator reading refuses is read by the full language or the textbook
// notation, as its bracketed twin; a line that every reading refuses keeps its report.
TEST_F(SolutionTest, LinesTheOneOperatorReadingRefusesAreReadOtherwise) {
    // Each case pairs a line with its bracketed twin in the full language.
    const std::pair<const char*, const char*> cases[] = {
        {"leftjoin(P,Q)", "leftjoin[](P,Q)"},
        {"antijoin(P,Q)", "antijoin[](P,Q)"},
        {"÷(π[x, y](P), π[y](S))", "divide[](project[x, y](P), project[y](S))"},
        {"π x (σ y = 'a' (P))", "project[x](select[y = 'a'](P))"},
        {"P ⋈ Q", "join[](P, Q)"},
        {"P ⋈ Q ∪ Q ⋈ P", "union[](join[](P, Q), join[](Q, P))"},
        // A line of the full language that took an operator into a table name.
        {"σ[x = 1](P ⋈ Q)", "select[x = 1](join[](P, Q))"},
        // Blanks the one-operator reading takes into a name, and nesting, which it lacks.
        {"join(A, B)", "join[](A, B)"},
        {"union(select(A), B)", "union[](select[](A), B)"},
    };
    for (const auto& [line, twin] : cases) {
        const std::string want = evaluate(twin);
        // The twin must yield a table; otherwise two identical error reports would pass the check
        // below.
        EXPECT_EQ(want.rfind("table ", 0), 0u) << twin << ": " << want;
        EXPECT_EQ(evaluate(line), want) << line;
    }
    // These lines fail under every reading, so they keep the one-operator reading's own error
    // report.
    const std::pair<const char*, const char*> refused[] = {
        {"Union(A,B)",
         "error Solution | Table execute(Node<NodeType>*) | Unknown command: 'Union'!"},
        {"union(A,Z)",
         "error Database | const Table& getTableNamed(std::string) | There is no "
         "table named: 'Z'!"},
    };
    for (const auto& [line, report] : refused) EXPECT_EQ(evaluate(line), report) << line;
}

TEST_F(SolutionTest, OperatorErrorsPassThroughAndAddNothing) {
    // Whatever the operator raises for a union of different schemas reaches the caller as is.
    const std::string direct = outcome([&] { return relam::uni(table("A"), table("P"), true); });
    // This guards the test's premise: if the direct union stopped failing, the pass-through check
    // below would prove nothing.
    ASSERT_EQ(direct.rfind("error ", 0), 0u) << direct;
    EXPECT_EQ(evaluate("union(A,P)"), direct);
}

// With no operands, even an unknown command such as "Union(" yields a table with zero columns
// instead of an error. On an empty database that result is then the only table.
TEST_F(SolutionTest, OperatorWithoutOperandsYieldsTheEmptyTable) {
    static const char* const expressions[] = {"join(", "Union(", "join(A"};
    for (const char* e : expressions) {
        SCOPED_TRACE(e);
        SafePointer<Database> fresh;
        Solution solution(&fresh, e);
        solution.execute();
        const Table& result = fresh.getData().getTableNamed("result");
        EXPECT_EQ(result.getColumnNumber(), 0);
        EXPECT_EQ(fresh.getData().getTableNumber(), 1);
    }
}

// Adding the input's own "result" table first shows that the lookup of operands happens before the
// answer is stored under the same name.
TEST_F(SolutionTest, ResultReplacesAnInputTableNamedResultOnlyOnceEvaluated) {
    add(makeTable("result", {"x int"}, {{"42"}}));
    const int tables = db().getTableNumber();
    // The input's table is still an operand; the answer, not that table, is then "result".
    Solution solution(&handle, "union(result,A)");
    const std::string want =
        expected([&] { return relam::uni(table("result"), table("A"), true); });
    solution.execute();
    // The count grows by one, so the input's "result" is kept and the answer is appended. The name
    // lookup then finds the answer.
    EXPECT_EQ(db().getTableNumber(), tables + 1);
    EXPECT_EQ("table " + render(table("result")), want);
    // Each evaluation appends one more, and the latest is the answer.
    Solution other(&handle, "join(A,B)");
    other.execute();
    EXPECT_EQ(db().getTableNumber(), tables + 2);
    EXPECT_EQ("table " + render(table("result")), evaluate("join(A,B)"));
}

// Without a tree, execute reports the missing tree even when no database is set either. A tree
// with no operands parses without a database and fails only in execute.
TEST_F(SolutionTest, MissingTreeIsReportedBeforeMissingDatabase) {
    struct Case {
        const char* name;
        bool withDatabase;
        const char* expression;
        const char* message;
    };
    static const Case cases[] = {
        {"no tree, no database", false, "no parenthesis", "Cant execute Binary tree!"},
        {"no tree", true, "no parenthesis", "Cant execute Binary tree!"},
        {"tree without database", false, "join(", "No database set!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Solution solution(c.withDatabase ? &handle : nullptr, c.expression);
        EXPECT_EQ(outcome([&] {
                      solution.execute();
                      return Table("", Attributes());
                  }),
                  std::string("error Solution | void execute() | ") + c.message);
    }
    // No Solution in these cases kept a share after it was destroyed.
    EXPECT_EQ(handle.getCount(), 1);
    // Operands cannot be looked up without a database.
    EXPECT_EQ(outcome([] {
                  Solution solution(nullptr, "join(A,B)");
                  return Table("", Attributes());
              }),
              "error Solution | void interpret(std::string) | No database set!");
}

// The share is taken in the constructor and released in the destructor. Neither a successful nor a
// throwing execute changes the count, and a constructor that throws leaves no share behind.
TEST_F(SolutionTest, HoldsOneShareOfTheHandleWhileItLives) {
    EXPECT_EQ(handle.getCount(), 1);
    {
        Solution solution(&handle, "join(A,B)");
        EXPECT_EQ(handle.getCount(), 2);
        solution.execute();
        EXPECT_EQ(handle.getCount(), 2);
    }
    EXPECT_EQ(handle.getCount(), 1);
    {
        Solution failing(&handle, "Union(A,B)");
        EXPECT_EQ(handle.getCount(), 2);
        EXPECT_THROW(failing.execute(), Exception);
        EXPECT_EQ(handle.getCount(), 2);
    }
    EXPECT_EQ(handle.getCount(), 1);
    EXPECT_THROW(Solution(&handle, "join(A,X)"), Exception);
    EXPECT_EQ(handle.getCount(), 1);
}

TEST_F(SolutionTest, NamesThatOperatorsReadAreBounded) {
    // A and S share no attribute, so each semi-join or theta join qualifies its attributes with
    // its operands' names, which nest the names of the level below: the names grow
    // exponentially with the depth, and the first one past the limit ends the evaluation.
    struct Case {
        const char* keyword;
        int depth;
        bool fits;
    };
    static const Case cases[] = {
        {"halfjoin", 9, true},
        {"halfjoin", 10, false},
        {"tetajoin", 6, true},
        {"tetajoin", 7, false},
    };
    for (const Case& c : cases) {
        std::string e = "A";
        // At depth 2 with halfjoin the line is "halfjoin[](halfjoin[](A,S),S)". Theta joins reach
        // the limit at a smaller depth than semi-joins, so their names grow faster.
        for (int i = 0; i < c.depth; ++i) e = std::string(c.keyword) + "[](" + e + ",S)";
        SCOPED_TRACE(e.substr(0, 40) + ", depth " + std::to_string(c.depth));
        const std::string got = evaluate(e);
        if (c.fits) {
            EXPECT_EQ(got.rfind("table result(", 0), 0u) << got.substr(0, 200);
        } else {
            // The limit is checked as names are generated, and the first name that is too long
            // ends the evaluation with this report.
            EXPECT_EQ(got,
                      "error ResultNames | std::string spell(int) const | Generated name longer "
                      "than 65536 bytes! Rename an operand to shorten it.");
        }
    }
}

TEST_F(SolutionTest, LongExpressionsParseAndEvaluate) {
    // A one-row, one-column table joined with itself stays the same table, so the value of a
    // long chain of joins is known without building it another way.
    add(makeTable("E", {"x int"}, {{"1"}}));
    Table want = table("E");
    // Evaluation stores its answer as "result", so the expected rendering takes that name.
    want.setName("result");

    // Here 10,000 operands make 9,999 join nodes in one right-leaning chain. Running on a small
    // stack checks that parsing and evaluation do not recurse once per level.
    const int operands = 10000;
    std::string e = "join(E";
    for (int i = 1; i < operands; ++i) e += ",E";
    e += ")";
    std::string got;
    runOnSmallStack([&] { got = evaluate(e); });
    EXPECT_EQ(got, "table " + render(want));

    // A parse of 100,000 operands builds (and frees) a tree that deep.
    const int many = 100000;
    std::string longer = "project(E";
    for (int i = 1; i < many; ++i) longer += ",E";
    longer += ")";
    int joins = 0;
    int leaves = 0;
    runOnSmallStack([&] {
        // With n operands the tree is project(E, join(E, join(…, join(E,E)))). That gives n−2 join
        // nodes under the root, each with a table leaf on its left, plus the root's left leaf and
        // the last right leaf: n leaves in all.
        Solution solution(&handle, longer);
        arbo::Node<NodeType>* n = solution.getTree().getRoot();
        // The walk follows right children iteratively, so counting does not itself depend on the
        // stack depth.
        for (; n != nullptr && !n->isLeaf(); n = n->getRightChild()) {
            if (n->getValue().getCommand() == "join") ++joins;
            if (n->getLeftChild() != nullptr && n->getLeftChild()->getValue().isTable()) ++leaves;
        }
        if (n != nullptr && n->getValue().isTable()) ++leaves;
    });
    EXPECT_EQ(joins, many - 2);
    EXPECT_EQ(leaves, many);
    // The Solution was destroyed inside the thread, so its share was returned even for a tree this
    // deep.
    EXPECT_EQ(handle.getCount(), 1);
}

}  // namespace

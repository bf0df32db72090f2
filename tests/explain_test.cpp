#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "errors.h"
#include "exception.h"
#include "relam/files/explain/explanation.h"
#include "relam/files/explain/exports.h"
#include "tablemaker.h"

namespace relam {
namespace {

using test::makeTable;
using State = ExplainNode::State;

class ExplainTest : public ::testing::Test {
  protected:
    ExplainTest() {
        db.addTable(makeTable("A", {"id int", "c string"}, {{"1", "red"}, {"2", "green"}}));
        db.addTable(makeTable("B", {"id int", "c string"}, {{"2", "green"}, {"3", "blue"}}));
    }

    Explanation explained(const std::string& text) {
        return explainProgram(parseProgram(text), db);
    }

    std::string tree(const std::string& text, bool ascii) {
        std::ostringstream out;
        writeTextTree(out, explained(text), ascii);
        return out.str();
    }

    Database db;
};

// An assignment is drawn, labelled, where the value first uses it and named afterwards; the
// join that nests a third operand is drawn as implied; every node carries its own count.
TEST_F(ExplainTest, TreeDrawsAssignmentsWhereUsedAndTheImpliedNesting) {
    const std::string program = "X = ∪(A, B); Unused = A; π[id](⋈(X, X, select[id > 1](B)))";
    EXPECT_EQ(tree(program, false),
              "π[id]  (id) 2 rows\n"
              "└── ⋈  (id, c) 2 rows\n"
              "    ├── X = ∪  (id, c) 3 rows\n"
              "    │   ├── A  (id, c) 2 rows\n"
              "    │   └── B  (id, c) 2 rows\n"
              "    └── join (implied)  (id, c) 2 rows\n"
              "        ├── X (drawn above)  (id, c) 3 rows\n"
              "        └── select[id > 1]  (id, c) 2 rows\n"
              "            └── B  (id, c) 2 rows\n");
    EXPECT_EQ(tree(program, true),
              "project[id]  (id) 2 rows\n"
              "`-- join  (id, c) 2 rows\n"
              "    |-- X = union  (id, c) 3 rows\n"
              "    |   |-- A  (id, c) 2 rows\n"
              "    |   `-- B  (id, c) 2 rows\n"
              "    `-- join (implied)  (id, c) 2 rows\n"
              "        |-- X (drawn above)  (id, c) 3 rows\n"
              "        `-- select[id > 1]  (id, c) 2 rows\n"
              "            `-- B  (id, c) 2 rows\n");
    // The assignment the value leaves out is a tree of its own after the value's.
    const Explanation explanation = explained(program);
    ASSERT_EQ(explanation.roots.size(), 2u);
    EXPECT_EQ(explanation.nodes[explanation.roots[1]].assigned, "Unused");
    EXPECT_EQ(test::rowsOf(explanation.result), (test::Rows{{"2"}, {"3"}}));
}

// The joins with a condition, the right semi-join, δ and limit show their symbols, with the
// condition or the count as a subscript.
TEST_F(ExplainTest, ConditionedJoinsDeltaAndLimitHaveTheirSymbols) {
    std::ostringstream latex;
    writeLatexProgram(latex,
                      parseProgram("limit[1](δ(A ⟕[A.id = B.id] B)); B ⋊ A; A ▷[A.c = B.c] B"));
    for (const char* piece :
         {"\\operatorname{limit}_{\\text{1}}(\\delta(", "\\leftouterjoin_{\\text{A.id = B.id}}",
          "\\text{B} \\rtimes \\text{A}", "\\triangleright_{\\text{A.c = B.c}}"})
        EXPECT_NE(latex.str().find(piece), std::string::npos) << piece << "\n" << latex.str();
    EXPECT_EQ(tree("limit[1](A ⋊[A.id = B.id] B)", true),
              "limit[1]  (B.id, B.c) 1 row\n"
              "`-- rightsemijoin[A.id = B.id]  (B.id, B.c) 1 row\n"
              "    |-- A  (id, c) 2 rows\n"
              "    `-- B  (id, c) 2 rows\n");
}

// A reassigned name is the assignment made last before the use, and each node's table is the
// one it saw then.
TEST_F(ExplainTest, EachUseSeesTheAssignmentBeforeIt) {
    EXPECT_EQ(tree("X = A; X = minus(X, B); product(rename[L](X), rename[R](A))", false),
              "product  (L.id, L.c, R.id, R.c) 2 rows\n"
              "├── rename[L]  (id, c) 1 row\n"
              "│   └── X = minus  (id, c) 1 row\n"
              "│       ├── X = A  (id, c) 2 rows\n"
              "│       └── B  (id, c) 2 rows\n"
              "└── rename[R]  (id, c) 2 rows\n"
              "    └── A  (id, c) 2 rows\n");
}

struct FailureCase {
    const char* program;
    const char* failed;  // the label of the node that failed
    const char* reason;
};

// A failure is kept, not raised: its node is marked, the nodes after it in evaluation order are
// left unevaluated, and the statements before it keep their results.
TEST_F(ExplainTest, FailureMarksTheNodeThatFailed) {
    const FailureCase cases[] = {
        {"Y = A; union(project[c](Y), project[q](B))", "project[q]", "Unknown attribute: 'q'!"},
        {"Y = A; union(project[c](Y), project[c](Nowhere))", "Nowhere",
         "There is no table named: 'Nowhere'!"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.program);
        const Explanation explanation = explained(c.program);
        ASSERT_TRUE(explanation.failure);
        try {
            std::rethrow_exception(explanation.failure);
        } catch (const Exception& e) {
            std::ostringstream report;
            report << e;
            EXPECT_NE(report.str().find(c.reason), std::string::npos) << report.str();
        }
        int failed = 0;
        for (const ExplainNode& node : explanation.nodes) {
            if (node.state != State::Failed) continue;
            ++failed;
            EXPECT_EQ(nodeOperatorText(node, false), c.failed);
        }
        EXPECT_EQ(failed, 1);
        // The value's tree is the failing statement's: its union and left operand never ran,
        // and the assignment it uses, which ran, is drawn in it.
        const ExplainNode& root = explanation.nodes[explanation.roots.front()];
        EXPECT_EQ(root.state, State::NotRun);
        const ExplainNode& left = explanation.nodes[root.children[0]];
        EXPECT_EQ(left.state, State::NotRun);
        const ExplainNode& assigned = explanation.nodes[left.children[0]];
        EXPECT_EQ(assigned.assigned, "Y");
        EXPECT_EQ(assigned.state, State::Done);
        EXPECT_EQ(assigned.rows, 2);
    }
}

// A node keeps only its first rows, whatever its table holds.
TEST_F(ExplainTest, NodesKeepTheirFirstRowsAndTheirCount) {
    Table big = makeTable("Big", {"n int"});
    for (int i = 0; i < 25; ++i) {
        Data value(std::to_string(i));
        big.addRow(&value);
    }
    db.addTable(big);
    const Explanation explanation = explained("select[n >= 3](Big)");
    const ExplainNode& root = explanation.nodes[explanation.roots.front()];
    EXPECT_EQ(root.rows, 22);
    ASSERT_EQ(root.firstRows.size(), kExplainedRows);
    EXPECT_EQ(root.firstRows.front(), std::vector<std::string>{"3"});
}

// The writers recurse, and LaTeX and browsers refuse deep nestings: a tree too deep is refused
// before anything is evaluated, assignments drawn in place counted.
TEST_F(ExplainTest, TooDeepATreeIsRefused) {
    auto nested = [](std::string inner, int levels) {
        for (int i = 0; i < levels; ++i) inner = "select(" + inner + ")";
        return inner;
    };
    EXPECT_NO_THROW(explained(nested("A", 600)));
    try {
        explained("X = " + nested("A", 600) + "; " + nested("X", 600));
        FAIL() << "a tree of 1200 levels was drawn";
    } catch (const Exception& e) {
        std::ostringstream report;
        report << e;
        EXPECT_NE(report.str().find("The tree is 1200 levels deep"), std::string::npos)
            << report.str();
    }
    std::ostringstream latex;
    EXPECT_THROW(writeLatexProgram(latex, parseProgram(nested("A", 1001))), Exception);
    EXPECT_NO_THROW(writeLatexProgram(latex, parseProgram(nested("A", 1000))));
}

}  // namespace
}  // namespace relam

namespace relam {
namespace {

// The extended forms show in the pictures as their parameter's text, escaped for each format:
// LaTeX's "%" comments out the rest of a line, HTML's "<" opens a tag.
TEST(ExplainExtendedForms, ShowTheParameterTextEscaped) {
    const Program program = parseProgram(
        "project[c || '%' -> tagged, id * 2 -> twice](select[c like 'g%' and id < 3](A))");
    std::ostringstream latex;
    writeLatexProgram(latex, program);
    EXPECT_NE(latex.str().find("\\%"), std::string::npos) << latex.str();
    EXPECT_EQ(latex.str().find("'g%'"), std::string::npos) << latex.str();
    EXPECT_NE(latex.str().find("twice"), std::string::npos) << latex.str();
}

}  // namespace
}  // namespace relam

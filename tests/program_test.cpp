#include "relam/expression/program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "evaluationfixture.h"
#include "relam/expression/commands.h"
#include "tablemaker.h"

namespace relam {
namespace {

using test::describe;
using test::render;

std::string syntaxError(const std::string& where, const std::string& what) {
    return "error Solution | void interpret(std::string) | Syntax error at " + where + ": " + what;
}

// Programs over the swap-sensitive tables, each run over a fresh database.
class ProgramTest : public test::EvaluationTest {
  protected:
    ProgramTest() { addSwapSensitiveTables(); }

    // The value of the program as rendered (its name included), or the error it raised.
    std::string run(const std::string& text, EvaluationObserver* observer = nullptr) {
        Database fresh;
        for (const Table& t : inputs) fresh.addTable(t);
        try {
            return "table " + render(evaluateProgram(parseProgram(text), fresh, observer));
        } catch (const Exception& e) {
            return describe(e);
        }
    }

    // The table that `direct` gives, named `name`.
    static std::string value(const std::string& name, const Table& direct) {
        Table t = direct;
        t.setName(name);
        return "table " + render(t);
    }
};

TEST_F(ProgramTest, StatementsSeeTheAssignmentsBeforeThem) {
    const Table pq = relam::uni(table("P"), table("Q"));
    struct Case {
        const char* program;
        std::string want;
    };
    const Case cases[] = {
        // The value is the last statement's; an assignment's value is its table, named by it.
        {"X = union(P, Q)", value("X", pq)},
        {"X = union(P, Q); X", value("X", pq)},
        {"X = union(P, Q);", value("X", pq)},
        {"X = union(P, Q);; ;", value("X", pq)},
        {"union(P, Q)", value("union(P, Q)", pq)},
        {"X = union(P, Q); minus(X, P)", value("minus(X, P)", relam::minus(pq, table("P")))},
        // An assignment hides an input table of its name from then on, and may use it.
        {"P = union(P, Q); cut(P, Q)", value("cut(P, Q)", relam::cut(pq, table("Q")))},
        {"minus(P, Q); P = Q; P", value("P", table("Q"))},
        // Later assignments hide earlier ones.
        {"X = A; X = B; X", value("X", table("B"))},
        // Line ends end statements outside parentheses and continue them inside.
        {"X = union(P,\n  Q)\nminus(X,\n P)", value("minus(X, P)", relam::minus(pq, table("P")))},
        // Comments run to the line's end, outside quoted texts.
        {"X = A -- the first\n-- nothing here; Y = B\nX -- ; B", value("X", table("A"))},
        {"select[y = '--'](union(P, Q)) -- ';'",
         value("select(union(P, Q), y = '--')", relam::select(pq, "y = '--'"))},
        // A quoted text runs over a line end, hiding "--" there too.
        {"X = select[y = 'a\n-- b' or y = 'a'](P)\nX",
         value("X", relam::select(table("P"), "y = 'a\n-- b' or y = 'a'"))},
        // Names hold blanks inside them, as table names do.
        {"my table = A; union(my table, B)",
         value("union(my table, B)", relam::uni(table("A"), table("B")))},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.program), c.want) << c.program;
}

TEST_F(ProgramTest, SyntaxErrorsNameTheirLineOnceThereAreSeveral) {
    struct Case {
        const char* program;
        std::string want;
    };
    const Case cases[] = {
        {"X = A; union(X)", syntaxError("column 8", "'union' takes two operands")},
        {"X = A\nunion(X)", syntaxError("line 2, column 1", "'union' takes two operands")},
        {"X = A;\n  Y = projekt[x](X)",
         syntaxError("line 2, column 7", "unknown keyword 'projekt', did you mean 'project'?")},
        {"X = union(A,\n B", syntaxError("line 1, column 10", "missing ')'")},
        {"X = A B C\n(D)", syntaxError("line 2, column 1", "unknown keyword ''")},
        {"X = union(A, B) C", syntaxError("column 17", "text after the expression")},
        {" = A", syntaxError("column 2", "no name before '='")},
        {"X = ; A", syntaxError("column 5", "no expression after '='")},
        {"X =\nA", syntaxError("line 1, column 4", "no expression after '='")},
        {"", syntaxError("column 1", "no expression")},
        {" ; -- only a comment", syntaxError("column 21", "no expression")},
        {"union(A, B) minus(A, B)", syntaxError("column 13", "text after the expression")},
        // The whole program is checked before any statement runs.
        {"X = Nothing; union(A)", syntaxError("column 14", "'union' takes two operands")},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.program), c.want) << c.program;

    Database db;
    try {
        parseProgram("A\n\nunion(A)", 7);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.getMessage(), "Syntax error at line 9, column 1: 'union' takes two operands");
    }
    // A statement that starts inside a line counts its first line's columns from there.
    try {
        parseProgram("A; union(A)\nunion(B)", 3, 20);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.getMessage(), "Syntax error at line 3, column 23: 'union' takes two operands");
    }
    const Program program = parseProgram("A;\n  X = B", 3, 20);
    ASSERT_EQ(program.statements.size(), 2u);
    EXPECT_EQ(program.statements[1].line, 4);
    EXPECT_EQ(program.statements[1].column, 3);
    EXPECT_EQ(program.statements[0].column, 20);
    EXPECT_EQ(program.statements[1].assigned, "X");
    ASSERT_EQ(program.statements[1].nodes.size(), 1u);
    EXPECT_EQ(program.statements[1].nodes[0].text, "B");
    EXPECT_EQ(program.statements[1].nodes[0].line, 4);
    EXPECT_EQ(program.statements[1].nodes[0].column, 7);
}

TEST_F(ProgramTest, AssignmentsStayForLaterCallsAndAfterAnError) {
    Database db;
    for (const Table& t : inputs) db.addTable(t);
    evaluateProgram(parseProgram("X = union(A, B)"), db);
    EXPECT_EQ(render(evaluateProgram(parseProgram("X"), db)), render([&] {
                  Table t = relam::uni(table("A"), table("B"));
                  t.setName("X");
                  return t;
              }()));
    // The statements before a failing one have run; the ones after it have not.
    EXPECT_THROW(evaluateProgram(parseProgram("Y = A; Z = Nothing; W = A"), db), Exception);
    EXPECT_NE(db.findTable("Y"), nullptr);
    EXPECT_EQ(db.findTable("W"), nullptr);
    // The input tables themselves are never changed.
    EXPECT_EQ(render(db.getTableNamed("A")), render(table("A")));
}

// Records the steps it is told of.
class StepRecorder : public EvaluationObserver {
  public:
    void stepEvaluated(const EvaluationStep& step) override {
        std::string line = std::to_string(step.depth) + " " + step.keyword;
        if (!step.parameter.empty()) line += "[" + step.parameter + "]";
        for (const std::string& operand : step.operands) line += " " + operand;
        line += " -> " + std::to_string(step.result.getRowNumber());
        steps.push_back(line);
    }
    std::vector<std::string> steps;
};

TEST_F(ProgramTest, TheObserverSeesEveryStepInEvaluationOrder) {
    StepRecorder recorder;
    run("X = ∪(A, B); π[x](σ[x > 1](⋈(X, C, D)))", &recorder);
    const std::vector<std::string> want = {
        "0 ∪ A B -> 3",
        // The right operand first; the extra operand nests under a join of its own.
        "3 join C D -> 1",
        "2 ⋈ X join(C, D) -> 0",
        "1 σ[x > 1] join(X, join(C, D)) -> 0",
        "0 π[x] select(join(X, join(C, D)), x > 1) -> 0",
    };
    EXPECT_EQ(recorder.steps, want);
}

TEST_F(ProgramTest, TheObserverCutsLongOperandNames) {
    std::string chain = "union(A";
    for (int i = 0; i < 200; ++i) chain += ", A";
    StepRecorder recorder;
    run(chain + ")", &recorder);
    ASSERT_EQ(recorder.steps.size(), 200u);
    const std::string& last = recorder.steps.back();
    // "0 union A " and the right operand's name, cut to its limit and marked.
    const std::size_t right = std::string("0 union A ").size();
    EXPECT_EQ(last.substr(right + kLongestStepName, 3), "...") << last;
}

TEST_F(ProgramTest, EveryAliasCallsItsCommand) {
    int aliases = 0;
    for (const Command& c : allCommands()) {
        if (c.aliasOf == nullptr) continue;
        ++aliases;
        const std::string keyword = c.keyword;
        SCOPED_TRACE(keyword);
        const std::string operands = c.operands == 1 ? "(P)" : keyword == "÷" ? "(P, S)" : "(P, Q)";
        const std::string parameter = keyword == "γ"   ? "[y; count(*) -> n]"
                                      : keyword == "τ" ? "[y desc]"
                                      : keyword == "π" ? "[y, x]"
                                      : keyword == "σ" ? "[x > 1]"
                                      : keyword == "ρ" ? "[x -> w]"
                                                       : "";
        const std::string viaAlias = run(keyword + parameter + operands);
        const std::string viaCommand = run(std::string(c.aliasOf) + parameter + operands);
        EXPECT_EQ(viaAlias.rfind("table ", 0), 0u) << viaAlias;
        // The same table, named after the keyword it was called by only where a head is written.
        EXPECT_EQ(viaAlias.substr(viaAlias.find('\n')), viaCommand.substr(viaCommand.find('\n')));
    }
    EXPECT_EQ(aliases, 21);
}

TEST_F(ProgramTest, TheBowTieWithAConditionIsTheThetaJoin) {
    EXPECT_EQ(run("⋈(P, S)"), value("join(P, S)", relam::join(table("P"), table("S"))));
    EXPECT_EQ(run("⋈[](P, S)"), run("⋈(P, S)"));
    const Table theta = relam::tetaJoin(table("P"), table("Q"), "P.x < Q.x");
    EXPECT_EQ(run("⋈[P.x < Q.x](P, Q)"), value(theta.getName(), theta));
}

TEST_F(ProgramTest, RenameAndSortKeepTheirOperandsName) {
    // So that a theta join after them qualifies with the short name.
    const std::string got = run("⋈[P.x = B.x](τ[w desc](ρ[y -> w](P)), B)");
    ASSERT_EQ(got.rfind("table ", 0), 0u) << got;
    EXPECT_NE(got.find("P.w string"), std::string::npos) << got;
    EXPECT_EQ(run("ρ[Z](P)").substr(0, 8), "table Z(");
    EXPECT_EQ(run("ρ[y -> w](P)").substr(0, 8), "table P(");
    EXPECT_EQ(run("sort[x](union(A, B))").substr(0, 18), "table union(A, B)(");
}

TEST_F(ProgramTest, ProjectionListsTheAttributesInTheOrderGiven) {
    EXPECT_EQ(run("project[y, x](P)"),
              value("projection(P, y,x)", relam::projectInOrder(table("P"), "y,x")));
    // In the table's order, the projection as it always was.
    EXPECT_EQ(run("project[x, y](P)"),
              value("projection(P, x,y)", relam::projection(table("P"), "x,y")));
    EXPECT_EQ(run("project[y, q](P)"),
              "error TableAction | Table projectInOrder(const Table&, std::string, bool = true) "
              "| Unknown attribute: 'q'!");
    EXPECT_EQ(run("project[y, y](P)"),
              "error TableAction | Table projectInOrder(const Table&, std::string, bool = true) "
              "| Attribute listed twice: 'y'!");
    EXPECT_EQ(run("project[](P)"),
              "error TableAction | Table pro(const Table&, std::list<std::string>&, bool = true) "
              "| The new schema isn't part of the table's schema.");
}

// Outside conditions a NULL is a value like the others: it matches a NULL in the joins and the
// set operators, which the SQL translation reproduces with IS NOT DISTINCT FROM.
TEST_F(ProgramTest, NullMatchesNullOutsideConditions) {
    // P's rows whose y has no partner in T get a NULL z.
    const std::string padded = "X = leftjoin(P, T); ";
    const std::string x = run(padded + "X");
    ASSERT_NE(x.find("NULL"), std::string::npos) << x;
    const std::string rows = x.substr(x.find('\n'));
    for (const char* same : {"join(X, X)", "cut(X, X)", "union(X, X)", "halfjoin(X, X)",
                             "leftjoin(X, X)", "fulljoin(X, X)"}) {
        const std::string got = run(padded + same);
        EXPECT_EQ(got.substr(got.find('\n')), rows) << same;
    }
    for (const char* none : {"antijoin(X, X)", "minus(X, X)", "select[z = z](X)"}) {
        const std::string got = run(padded + none);
        EXPECT_EQ(got.rfind("table ", 0), 0u) << got;
        // In a condition it equals nothing, not even itself.
        EXPECT_EQ(got.find("NULL"), std::string::npos) << none << ": " << got;
    }
    EXPECT_NE(run(padded + "select[z is null](X)").find("NULL"), std::string::npos);
}

TEST(NearestKeywordTest, SuggestsOnlyCloseKeywords) {
    static const struct {
        const char* unknown;
        const char* nearest;  // null for none
    } kCases[] = {
        {"projekt", "project"},
        {"Union", "union"},
        {"thetajion", "thetajoin"},
        {"semijoins", "semijoin"},
        {"antijoin_", "antijoin"},
        {"leftjoinn", "leftjoin"},
        {"xyzzy", nullptr},
        {"", nullptr},
        {"p", nullptr},
        {"ab", nullptr},
        {"sortt", "sort"},
    };
    for (const auto& c : kCases) {
        const char* got = nearestKeyword(c.unknown);
        EXPECT_EQ(got == nullptr ? std::string("-") : std::string(got),
                  c.nearest == nullptr ? std::string("-") : std::string(c.nearest))
            << c.unknown;
    }
    EXPECT_EQ(nearestKeyword(std::string(100000, 'x')), nullptr);
}

// Line 1 of an input file is a program when "=" comes before the first "(".
TEST_F(ProgramTest, TheInputsFirstLineMayBeAProgram) {
    SafePointer<Database> fresh;
    for (const Table& t : inputs) fresh.getData().addTable(t);
    {
        Solution solution(&fresh, "X = union(P, Q); minus(X, P) -- done");
        solution.execute();
    }
    Table want = relam::minus(relam::uni(table("P"), table("Q")), table("P"));
    want.setName("result");
    EXPECT_EQ(render(fresh.getData().getTableNamed("result")), render(want));
    fresh.freePointer();
}

}  // namespace
}  // namespace relam

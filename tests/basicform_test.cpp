// The basic form of a program: derived operators rewritten through π, σ, ρ, ×, ∪ and −, with the
// answer of the program as written. The property test (basicform_property_test.cpp) compares
// answers over random programs; these tests pin what the rewrite must do and where it must
// leave an operator alone.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "exception.h"
#include "relam/expression/basicform.h"
#include "relam/expression/commands.h"
#include "relam/expression/program.h"
#include "relam/model/database.h"
#include "relam/operators/nullvalue.h"

namespace relam {
namespace {

// A table whose cells are texts, "~" standing for NULL.
Table table(const std::string& name, const std::vector<std::string>& names,
            const std::vector<std::vector<std::string>>& rows) {
    std::vector<Attribute> entries;
    for (const std::string& n : names) entries.emplace_back("string", n);
    Table t(name, Attributes(entries));
    for (const std::vector<std::string>& row : rows) {
        std::vector<Data> values;
        for (const std::string& v : row) values.push_back(v == "~" ? Data() : Data(v));
        t.addDistinctRow(values.data());
    }
    return t;
}

// R and S share b, which holds a NULL on both sides; their other attributes carry names that
// the rewrite's own names ("left.", "right.") could be taken for.
void addTables(Database& db) {
    db.addTable(table("R", {"left.b", "b"}, {{"1", "x"}, {"2", "~"}, {"3", "z"}, {"4", "y"}}));
    db.addTable(table("S", {"b", "right.b"}, {{"x", "7"}, {"~", "8"}, {"y", "9"}, {"w", "0"}}));
    db.addTable(table("P", {"b"}, {{"x"}, {"~"}}));
    db.addTable(table("Q", {"left.b", "b"}, {{"1", "x"}, {"1", "~"}, {"2", "~"}, {"3", "x"}}));
    db.addTable(table("Spaced", {"a b", "b"}, {{"1", "x"}}));
    db.addTable(table("T", {"d"}, {{"5"}, {"6"}}));
}

std::string answerOf(const Program& program, Database& db) {
    std::ostringstream out;
    try {
        const Table t = evaluateProgram(program, db);
        out << t.schema() << "\n";
        for (int i = 0; i < t.getRowNumber(); ++i) {
            for (int c = 0; c < t.getColumnNumber(); ++c) {
                const Data& value = t.rowValues(i)[c];
                std::string text;
                value.appendTo(text);
                out << (isNull(value) ? "NULL" : "'" + text + "'") << " ";
            }
            out << "\n";
        }
    } catch (const Exception& e) {
        out << "error: " << e.getMessage();
    }
    return out.str();
}

// The keywords of every operator of a program, aliases resolved to their commands' own.
std::set<std::string> keywordsOf(const Program& program) {
    std::set<std::string> keywords;
    for (const Statement& statement : program.statements) {
        for (const SyntaxNode& node : statement.nodes) {
            if (node.table) continue;
            const Command* c = node.command != nullptr ? node.command : findCommand(node.text);
            keywords.insert(c->aliasOf != nullptr ? c->aliasOf : c->keyword);
        }
    }
    return keywords;
}

struct Outcome {
    std::string written;
    std::string basic;
    Program rewritten;
};

Outcome run(const std::string& text) {
    const Program program = parseProgram(text);
    Database writtenDb;
    Database basicDb;
    addTables(writtenDb);
    addTables(basicDb);
    Outcome o;
    o.written = answerOf(program, writtenDb);
    o.rewritten = basicProgram(program, basicDb);
    o.basic = answerOf(o.rewritten, basicDb);
    return o;
}

TEST(BasicForm, DerivedOperatorsBecomeBasicOnesWithTheSameAnswer) {
    const std::set<std::string> kBasic = {"project", "select", "rename",
                                          "product", "union",  "minus"};
    const char* const kPrograms[] = {
        "join(R, S)",
        "R ⋈ S",
        "halfjoin(R, S)",
        "antijoin(R, S)",
        "leftjoin(R, S)",
        "rightjoin(R, S)",
        "fulljoin(R, S)",
        "R ⟗ S",
        "divide(Q, P)",
        "cut(R, R)",
        "cut(project[b](R), P)",
        "tetajoin[R.b = S.b](R, S)",
        "join(R, T)",
        "X = join(R, S); fulljoin(X, project[b](S))",
        "join(R, S, P)",
        "divide(join(R, P), P)",
    };
    for (const char* text : kPrograms) {
        SCOPED_TRACE(text);
        const Outcome o = run(text);
        EXPECT_EQ(o.basic, o.written);
        EXPECT_EQ(o.written.rfind("error", 0), std::string::npos) << o.written;
        for (const std::string& keyword : keywordsOf(o.rewritten))
            EXPECT_TRUE(kBasic.count(keyword) > 0) << keyword << " is left";
    }
}

TEST(BasicForm, ANullMatchesANullInTheRewrittenJoin) {
    const Outcome o = run("join(R, S)");
    EXPECT_EQ(o.basic, o.written);
    EXPECT_NE(o.basic.find("'2' NULL '8'"), std::string::npos) << o.basic;
    // The selection over the product says so itself, as a plain "=" would not.
    std::string condition;
    for (const SyntaxNode& node : o.rewritten.statements[0].nodes)
        if (node.text == "select") condition = node.parameter->text;
    EXPECT_EQ(condition, "left.b = right.b or left.b is null and right.b is null");
}

TEST(BasicForm, OperatorsTheRewriteCannotSpellStayAsWritten) {
    const struct {
        const char* program;
        const char* kept;
    } kCases[] = {
        // A name with a blank cannot stand in a list of names.
        {"join(Spaced, S)", "join"},
        // Without a common attribute a semi-join names its attributes after its operands.
        {"halfjoin(R, T)", "halfjoin"},
        {"leftjoin(R, T)", "leftjoin"},
        // The divisor's attribute is not the dividend's: the division's own report.
        {"divide(R, T)", "divide"},
        // Schemas that differ: the intersection's own report.
        {"cut(R, S)", "cut"},
        // A product reads its operands' names, and "join(R, S)" cannot be a table's new name.
        {"product(join(R, S), T)", "join"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.program);
        const Outcome o = run(c.program);
        EXPECT_EQ(o.basic, o.written);
        EXPECT_EQ(keywordsOf(o.rewritten).count(c.kept), 1u);
    }
}

TEST(BasicForm, AStatementThatFailsIsLeftAsWrittenAndTheRestToo) {
    const Outcome o = run("X = join(R, Missing); Y = join(R, S); Y");
    EXPECT_EQ(o.basic, o.written);
    EXPECT_NE(o.written.find("Missing"), std::string::npos) << o.written;
    EXPECT_EQ(keywordsOf(o.rewritten), std::set<std::string>{"join"});
}

TEST(BasicForm, NestedOuterJoinsStayWithinTheSizeOfAStatement) {
    // Each full join uses its operands three times over: rewritten all the way down, twelve of
    // them would take millions of nodes.
    std::string text = "R";
    for (int i = 0; i < 12; ++i) text = "fulljoin(" + text + ", S)";
    const Outcome o = run(text);
    EXPECT_EQ(o.basic, o.written);
    ASSERT_EQ(o.rewritten.statements.size(), 1u);
    EXPECT_LE(o.rewritten.statements[0].nodes.size(), kLargestBasicStatement);
    // The innermost joins are rewritten, the outer ones kept.
    EXPECT_EQ(keywordsOf(o.rewritten).count("fulljoin"), 1u);
    EXPECT_EQ(keywordsOf(o.rewritten).count("union"), 1u);
}

}  // namespace
}  // namespace relam

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exception.h"
#include "relam/expression/program.h"
#include "tablemaker.h"

namespace {

using relam::Database;
using relam::Table;

// The attribute names and rows of what `program` evaluates to over a small supplier database,
// or the report it raises.
std::string outcome(const std::string& program) {
    Database db;
    db.addTable(relam::test::makeTable(
        "S", {"sid int", "name string", "city string"},
        {{"1", "Anna", "Paris"}, {"2", "Bob", "Bern"}, {"3", "O'Brien", "Paris"}}));
    db.addTable(relam::test::makeTable("SP", {"sid int", "pid int"},
                                       {{"1", "10"}, {"1", "20"}, {"2", "10"}}));
    db.addTable(relam::test::makeTable("P", {"pid int"}, {{"10"}, {"20"}}));
    db.addTable(relam::test::makeTable("R", {"a int", "b int"}, {{"1", "2"}, {"4", "4"}}));
    try {
        Table t = relam::evaluateProgram(relam::parseProgram(program), db);
        std::string out;
        for (int p = 0; p < t.getColumnNumber(); ++p)
            out += t.schema().at(p).getSecond() + (p + 1 < t.getColumnNumber() ? "," : "\n");
        for (int i = 0; i < t.getRowNumber(); ++i) {
            for (int p = 0; p < t.getColumnNumber(); ++p)
                out += std::string(t.rowValues(i)[p].textValue()) +
                       (p + 1 < t.getColumnNumber() ? "," : "\n");
        }
        return out;
    } catch (const Exception& e) {
        return "error " + e.getMessage();
    }
}

// Each textbook expression means what its bracketed twin means: the same attribute names and
// the same rows.
TEST(Notation, TextbookExpressionsMeanTheirBracketedTwins) {
    const std::pair<const char*, const char*> cases[] = {
        {"pi name, city (S)", "π[name, city](S)"},
        {"π name (σ city = 'Paris' (S))", "π[name](σ[city = 'Paris'](S))"},
        {"sigma sid > 1 and sid > -1 (S)", "σ[sid > 1 and sid > -1](S)"},
        {"sigma ! (sid = 2) S", "σ[not (sid = 2)](S)"},
        {"σ sid ≠ 2 ∧ (city = 'Paris' ∨ city == 'Bern') S",
         "σ[sid != 2 and (city = 'Paris' or city = 'Bern')](S)"},
        {"σ_{sid ≤ 2} S", "σ[sid <= 2](S)"},
        {"SELECT sid <> 1 (S)", "σ[sid != 1](S)"},
        {"σ city IS NOT NULL AND name = 'Anna' S", "σ[city is not null and name = 'Anna'](S)"},
        {"S ⋈ SP", "join[](S, SP)"},
        {"S natural join SP", "join[](S, SP)"},
        {"S ⨝ SP", "join[](S, SP)"},
        {"S NATURAL JOIN SP", "join[](S, SP)"},
        {"(S) inner join S.sid = SP.sid (SP)", "tetajoin[S.sid = SP.sid](S, SP)"},
        {"S ⋈_{S.sid < SP.sid} SP", "tetajoin[S.sid < SP.sid](S, SP)"},
        {"S ⋈[S.sid = SP.sid] SP", "tetajoin[S.sid = SP.sid](S, SP)"},
        {"S × P", "product(S, P)"},
        {"S ⨯ P", "product(S, P)"},
        {"S x P", "product(S, P)"},
        {"S * P", "product(S, P)"},
        {"S cross join P", "product(S, P)"},
        {"SP ÷ P", "divide(SP, P)"},
        {"SP / P", "divide(SP, P)"},
        {"(SP) divide (P)", "divide(SP, P)"},
        {"π sid (S) − π sid (SP)", "minus(π[sid](S), π[sid](SP))"},
        {"π sid (S) - π sid (SP)", "minus(π[sid](S), π[sid](SP))"},
        {"π sid (S) ∖ π sid (SP)", "minus(π[sid](S), π[sid](SP))"},
        {"π sid (S) except π sid (SP)", "minus(π[sid](S), π[sid](SP))"},
        {"π sid (S) ∪ π sid (SP)", "union(π[sid](S), π[sid](SP))"},
        {"π sid (S) UNION π sid (SP)", "union(π[sid](S), π[sid](SP))"},
        {"π sid (S) ∩ π sid (SP)", "cut(π[sid](S), π[sid](SP))"},
        {"π sid (S) intersect π sid (SP)", "cut(π[sid](S), π[sid](SP))"},
        {"S ⋉ SP", "halfjoin(S, SP)"},
        {"S left semi join SP", "halfjoin(S, SP)"},
        {"SP ⋊ S", "halfjoin(S, SP)"},
        {"S ▷ SP", "antijoin[](S, SP)"},
        {"S anti join SP", "antijoin[](S, SP)"},
        {"S ⊳ SP", "antijoin[](S, SP)"},
        {"S ⟕ SP", "leftjoin[](S, SP)"},
        {"S left outer join SP", "leftjoin[](S, SP)"},
        {"S ⧑ SP", "leftjoin[](S, SP)"},
        {"SP ⟖ S", "rightjoin[](SP, S)"},
        {"SP ⟗ S", "fulljoin[](SP, S)"},
        {"ρ T (S)", "rename[T](S)"},
        {"rho sid -> id, name → n (S)", "rename[sid -> id, name -> n](S)"},
        {"ρ id <- sid (S)", "rename[sid -> id](S)"},
        {"ρ id ← sid (S)", "rename[sid -> id](S)"},
        {"ρ sid ➡ i (S)", "rename[sid -> i](S)"},
        {"\\rename_{T: *} S", "rename[T](S)"},
        {"γ city; count(*) -> n (S)", "group[city; count(*) -> n](S)"},
        {"gamma city, COUNT(sid) -> n (S)", "group[city; count(sid) -> n](S)"},
        {"\\aggr_{city: count(1)} S", "group[city; count(*) -> count](S)"},
        {"τ name desc (S)", "sort[name desc](S)"},
        {"tau city ASC, name DESC S", "sort[city, name desc](S)"},
        {"δ S", "S"},
        {"σ name = 'O''Brien' (S)", "σ[name > 'Bob' and name < 'P'](S)"},
        {"σ[name = 'O''Brien'](S)", "σ[name > 'Bob' and name < 'P'](S)"},
        {"π name σ sid > 1 S", "π[name](σ[sid > 1](S))"},
        {"π[name](S ⋈ SP)", "π[name](join[](S, SP))"},
        {"σ city = 'Paris' (⋈(S, SP))", "σ[city = 'Paris'](join[](S, SP))"},
        {"X := S ⋈ SP; π pid X", "X = join[](S, SP); π[pid](X)"},
        {"X ← S ⋈ SP\nπ pid X", "X = join[](S, SP); π[pid](X)"},
        {"X <- π sid S; X", "X = π[sid](S); X"},
        {"X :- π sid S; X", "X = π[sid](S); X"},
        {"π sid /* the keys */ S -- all of them", "π[sid](S)"},
        {"\\select_{city = 'Paris'} S", "σ[city = 'Paris'](S)"},
        {"\\project_{name} S", "π[name](S)"},
        {"\"S\" \\join SP", "join[](S, SP)"},
        {"π sid, pid (SP) ÷ π pid (σ pid = 10 (P))",
         "divide(π[sid, pid](SP), π[pid](σ[pid = 10](P)))"},
    };
    for (const auto& [textbook, bracketed] : cases) {
        const std::string want = outcome(bracketed);
        EXPECT_EQ(want.rfind("error", 0), std::string::npos) << bracketed << ": " << want;
        EXPECT_EQ(outcome(textbook), want) << textbook;
    }
}

// RelaX's precedence: unary operators bind tightest, then × ⋈ ÷ and the joins, then ∩, then
// ∪ and −; binary operators associate to the left.
TEST(Notation, PrecedenceAndAssociation) {
    const std::pair<const char*, const char*> cases[] = {
        {"π sid S ⋈ SP × P", "product(join[](π[sid](S), SP), P)"},
        {"σ sid > 1 S ⋈ σ pid = 10 SP", "join[](σ[sid > 1](S), σ[pid = 10](SP))"},
        {"π sid S − π sid SP ∪ π sid S", "union(minus(π[sid](S), π[sid](SP)), π[sid](S))"},
        {"π sid S ∪ π sid SP ∩ π sid SP", "union(π[sid](S), cut(π[sid](SP), π[sid](SP)))"},
        {"π sid S − π sid SP − π sid S", "minus(minus(π[sid](S), π[sid](SP)), π[sid](S))"},
        {"SP ÷ P × P", "product(divide(SP, P), P)"},
    };
    for (const auto& [textbook, bracketed] : cases)
        EXPECT_EQ(outcome(textbook), outcome(bracketed)) << textbook;
}

// A keyword is a whole word, and a relation named like one is written in double quotes. A text
// that no reading takes keeps the bracketed language's report, unless that one only says its
// first word is no keyword (near none) and the notation read as far or further.
TEST(Notation, KeywordsAreWholeWords) {
    EXPECT_EQ(outcome("σ nota = 1 (S)"), "error Unknown attribute: 'nota'!");
    EXPECT_EQ(outcome("π sid (S) union_id").rfind("error", 0), 0u);
    EXPECT_NE(outcome("\"x\" ⋈ S").find("There is no table named: 'x'!"), std::string::npos);
    EXPECT_EQ(outcome("π name (S ⋈"),
              "error Syntax error at line 1, column 12: expected a relation");
    EXPECT_EQ(outcome("projekt[name](S"),
              "error Syntax error at column 1: unknown keyword 'projekt', did you mean 'project'?");
    EXPECT_EQ(outcome("union(S)"), "error Syntax error at column 1: 'union' takes two operands");
}

}  // namespace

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

// A condition after an outer, semi- or anti-join, and the unary δ and limit, in each way the
// notation writes them.
TEST(Notation, ConditionsOnEveryJoinDeltaAndLimit) {
    const std::pair<const char*, const char*> cases[] = {
        {"S ⟕[S.sid = SP.sid] SP", "leftjoin[S.sid = SP.sid](S, SP)"},
        {"S left outer join S.sid = SP.sid SP", "leftjoin[S.sid = SP.sid](S, SP)"},
        {"S ⧑_{S.sid < SP.sid} SP", "leftjoin[S.sid < SP.sid](S, SP)"},
        {"SP ⟖[SP.pid = P.pid] P", "rightjoin[SP.pid = P.pid](SP, P)"},
        {"S full join S.sid = SP.sid (SP)", "fulljoin[S.sid = SP.sid](S, SP)"},
        {"S ⋉_{S.sid < SP.sid} SP", "semijoin[S.sid < SP.sid](S, SP)"},
        {"S left semi join S.sid = SP.sid SP", "semijoin[S.sid = SP.sid](S, SP)"},
        {"SP ⋊[SP.sid = S.sid] S", "rightsemijoin[SP.sid = S.sid](SP, S)"},
        {"SP right semi join SP.sid = S.sid S", "rightsemijoin[SP.sid = S.sid](SP, S)"},
        {"SP ⋊ S", "rightsemijoin(SP, S)"},
        {"S ▷_{S.sid = SP.sid} SP", "antijoin[S.sid = SP.sid](S, SP)"},
        {"S anti join S.sid = SP.sid and SP.pid = 20 SP",
         "antijoin[S.sid = SP.sid and SP.pid = 20](S, SP)"},
        {"δ π city S", "delta(project[city](S))"},
        {"DELTA S", "δ(S)"},
        {"∂ S", "S"},
        {"limit 2 τ name desc S", "limit[2](sort[name desc](S))"},
        {"limit_{1} (S ⋈ SP)", "limit[1](join(S, SP))"},
        {"LIMIT[0] S", "limit[0](S)"},
    };
    for (const auto& [textbook, bracketed] : cases) {
        const std::string want = outcome(bracketed);
        EXPECT_EQ(want.rfind("error", 0), std::string::npos) << bracketed << ": " << want;
        EXPECT_EQ(outcome(textbook), want) << textbook;
    }
    EXPECT_EQ(outcome("limit 2 τ name desc S"), "sid,name,city\n3,O'Brien,Paris\n2,Bob,Bern\n");
    for (const char* refused : {"SP ÷ SP.pid = P.pid P", "limit -1 S", "limit 1.5 S", "limit S"})
        EXPECT_EQ(outcome(refused).rfind("error", 0), 0u) << refused;
}

// A keyword is a whole word, and a relation named like one is written in double quotes; a text
// that no reading takes keeps the bracketed language's report.
TEST(Notation, KeywordsAreWholeWords) {
    EXPECT_EQ(outcome("σ nota = 1 (S)"), "error Unknown attribute: 'nota'!");
    EXPECT_EQ(outcome("π sid (S) union_id").rfind("error", 0), 0u);
    EXPECT_NE(outcome("\"x\" ⋈ S").find("There is no table named: 'x'!"), std::string::npos);
    EXPECT_EQ(outcome("π name (S ⋈"), "error Syntax error at column 1: unknown keyword 'π name'");
}

}  // namespace

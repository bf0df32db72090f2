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
        // A bracketed parameter takes a bare operand, as a subscript does; a "(" after the
        // brackets is a call's.
        {"σ[sid > 1] S", "σ[sid > 1](S)"},
        {"π[name] S", "π[name](S)"},
        {"τ[name desc] S", "sort[name desc](S)"},
        {"limit[2] S", "limit[2](S)"},
        {"ρ[T] S", "rename[T](S)"},
        {"γ[city; count(*) -> n] S", "group[city; count(*) -> n](S)"},
        {"π[name](σ[sid > 1] S)", "π[name](σ[sid > 1](S))"},
        {"π[name] σ[sid > 1] (S) ∪ π[name] S", "union(π[name](σ[sid > 1](S)), π[name](S))"},
        {"σ[sid > 1](S) ⋈ SP", "join[](σ[sid > 1](S), SP)"},
        // No grouping attributes: one group of all the rows.
        {"γ ; count(*) -> n (SP)", "group[; count(*) -> n](SP)"},
        {"γ_{; count(distinct sid) -> n} SP", "group[; count(distinct sid) -> n](SP)"},
        {"γ[; sum(pid) -> t] SP", "group[; sum(pid) -> t](SP)"},
        // An operand may stand on the line after its operator: the statement goes on.
        {"π name\n(S)", "π[name](S)"},
        {"X = SP\nY = σ pid = 10\n\nX; π sid Y", "X = SP; Y = σ[pid = 10](X); π[sid](Y)"},
    };
    for (const auto& [textbook, bracketed] : cases) {
        const std::string want = outcome(bracketed);
        EXPECT_EQ(want.rfind("error", 0), std::string::npos) << bracketed << ": " << want;
        EXPECT_EQ(outcome(textbook), want) << textbook;
    }
}

// RelaX's precedence: unary operators bind tightest, then × ⋈ ÷ and the joins, then ∩, then
// ∪ and −; binary operators associate to the left.
// A run of negations is as long as the program makes it: every spelling, 100,000 of them, reads
// without descending once per negation (an even number of them is no negation).
TEST(Notation, ARunOfNegationsOfAnyLength) {
    for (const char* spelling : {"¬", "not ", "!"}) {
        std::string negations;
        for (int k = 0; k < 100000; ++k) negations += spelling;
        EXPECT_EQ(outcome("σ " + negations + "sid = 2 (S)"), outcome("σ[sid = 2](S)")) << spelling;
        EXPECT_EQ(outcome("σ " + negations + spelling + "sid = 2 (S)"), outcome("σ[sid != 2](S)"))
            << spelling;
    }
}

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
        {"LIMIT_{0} S", "limit[0](S)"},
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

// A keyword is a whole word, and a relation named like one is written in double quotes. A text
// that no reading takes keeps the bracketed language's report, unless that one only says its
// first word is no keyword (near none) and the notation read as far or further.
TEST(Notation, KeywordsAreWholeWords) {
    EXPECT_EQ(outcome("σ nota = 1 (S)"), "error Unknown attribute: 'nota'!");
    EXPECT_EQ(outcome("π sid (S) union_id").rfind("error", 0), 0u);
    EXPECT_NE(outcome("\"x\" ⋈ S").find("There is no table named: 'x'!"), std::string::npos);
    EXPECT_EQ(outcome("π name (S ⋈"), "error Syntax error at column 12: expected a relation");
    EXPECT_EQ(outcome("projekt[name](S"),
              "error Syntax error at column 1: unknown keyword 'projekt', did you mean 'project'?");
    EXPECT_EQ(outcome("union(S)"), "error Syntax error at column 1: 'union' takes two operands");
}

}  // namespace

namespace {

// "R.a" names the attribute a of the operand that came from R, on a table of the database,
// after "ρ T" and through the operators that keep attributes; a plain name matching one
// qualified attribute is that attribute. Each is paired with the bracketed form that names the
// attributes as the schema does.
TEST(Notation, QualifiedNamesNameTheirRelationsAttributes) {
    const std::pair<const char*, const char*> cases[] = {
        {"σ[S.city = 'Paris'](S)", "σ[city = 'Paris'](S)"},
        {"π S.name (σ S.city = 'Paris' (S))", "π[name](σ[city = 'Paris'](S))"},
        {"π S.name, SP.pid (S ⋈ SP)", "π[name, pid](join[](S, SP))"},
        {"π SP.sid (S ⋈ SP)", "π[sid](join[](S, SP))"},
        {"σ SP.pid = 20 (S ⋈ SP)", "σ[pid = 20](join[](S, SP))"},
        {"π T.name (ρ T (S))", "π[name](S)"},
        {"π T.x (ρ T(x, y, z) (S))", "rename[sid -> x](π[sid](S))"},
        {"γ S.city; count(S.sid) -> n (S)", "γ[city; count(sid) -> n](S)"},
        {"τ S.name desc (S)", "τ[name desc](S)"},
        {"ρ S.name -> n (S)", "ρ[name -> n](S)"},
        {"π pid (S × SP)", "π[SP.pid](product(S, SP))"},
        {"X = σ sid = 1 (S); π X.name X", "X = σ[sid = 1](S); π[name](X)"},
        {"π s1.name (ρ s1 S ⋈ SP)", "π[name](join[](S, SP))"},
    };
    for (const auto& [qualified, plain] : cases) {
        const std::string want = outcome(plain);
        EXPECT_EQ(want.rfind("error", 0), std::string::npos) << plain << ": " << want;
        EXPECT_EQ(outcome(qualified), want) << qualified;
    }
    // A plain name after a product whose left operand a selection named; a θ-join's condition
    // naming that operand's attributes by their relation.
    EXPECT_EQ(outcome("π name (σ S.sid = 1 (S) × SP)"), "select(S, S.sid = 1).name\nAnna\n");
    EXPECT_EQ(outcome("σ S.sid = 1 (S) ⋈_{S.sid = SP.sid} SP"),
              "select(S, S.sid = 1).sid,select(S, S.sid = 1).name,select(S, S.sid = 1).city,"
              "SP.sid,SP.pid\n1,Anna,Paris,1,10\n1,Anna,Paris,1,20\n");
}

// A name that two attributes match is ambiguous, as a name that a schema repeats; a relation
// that a rename hid, or that never was an operand, qualifies nothing.
TEST(Notation, QualifiedNamesThatMatchTwiceOrNeverAreReported) {
    const std::pair<const char*, const char*> cases[] = {
        {"σ sid = 1 (S × SP)",
         "error Ambiguous attribute: 'sid'! Rename an operand to tell them "
         "apart."},
        {"π name (S × S)",
         "error Ambiguous attribute: 'name'! Rename an operand to tell them apart."},
        {"σ S.name = 'Bob' (ρ T (S))", "error Unknown attribute: 'S.name'!"},
        {"τ P.sid S", "error Unknown attribute: 'P.sid'!"},
    };
    for (const auto& [program, report] : cases) EXPECT_EQ(outcome(program), report) << program;
}

// A rename gives the relation and its attributes by position, or attributes by name with any
// arrow; a table name is never made of what those forms are written with.
TEST(Notation, RenamesAsTextbooksWriteThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"ρ T(a, b, c) (S)", "sid -> a, name -> b, city -> c"},
        {"ρ[T(a, b, c)](S)", "sid -> a, name -> b, city -> c"},
        {"rename[T(a,b,c)](S)", "sid -> a, name -> b, city -> c"},
        {"ρ_{T(a, b, c)} S", "sid -> a, name -> b, city -> c"},
        {"\\rename_{T: a, b, c} S", "sid -> a, name -> b, city -> c"},
        {"ρ a <- sid, c ← city (S)", "sid -> a, city -> c"},
        {"ρ sid ➡ a (S)", "sid -> a"},
        {"rename[sid ➡ a](S)", "sid -> a"},
    };
    for (const auto& [textbook, arrows] : cases)
        EXPECT_EQ(outcome(textbook), outcome("rename[" + std::string(arrows) + "](S)")) << textbook;
    // The relation's new name is the one its attributes are qualified with afterwards.
    EXPECT_EQ(outcome("π T.a (ρ T(a, b, c) (S)) ∪ π T.a (ρ T (ρ a <- sid S))"),
              outcome("π[a](rename[sid -> a](S))"));

    const std::pair<const char*, const char*> refused[] = {
        {"ρ x/name (S)",
         "error Invalid renaming: 'x/name'! The slash has no agreed direction: write 'name -> x' "
         "(or 'x <- name') to rename name to x, or 'x -> name' to rename x to name."},
        {"rename[sname/name](S)",
         "error Invalid renaming: 'sname/name'! The slash has no agreed direction: write "
         "'name -> sname' (or 'sname <- name') to rename name to sname, or 'sname -> name' to "
         "rename sname to name."},
        {"ρ[S(sid, sname)](S)", "error Rename gives 2 names to the 3 attributes of the table!"},
        {"ρ T(a, a, b) (S)", "error Duplicate attribute name: 'a'!"},
        {"rename[T(a, b](S)",
         "error Invalid table name: 'T(a, b'! A new table name holds no "
         "'(', ')', ',' or '/': write 'T(x, y)' to rename the table and its "
         "attributes in order, or 'a -> x' to rename an attribute."},
        {"rename[a, b](S)",
         "error Invalid table name: 'a, b'! A new table name holds no '(', "
         "')', ',' or '/': write 'T(x, y)' to rename the table and its "
         "attributes in order, or 'a -> x' to rename an attribute."},
        {"rename[T()](S)",
         "error Invalid table name: 'T()'! A new table name holds no '(', "
         "')', ',' or '/': write 'T(x, y)' to rename the table and its "
         "attributes in order, or 'a -> x' to rename an attribute."},
    };
    for (const auto& [program, report] : refused) EXPECT_EQ(outcome(program), report) << program;
}

// A single name between a join and an operand may be a bare condition or a relation: reported,
// with the bracketed form, rather than read either way.
TEST(Notation, BareNameAfterAJoinIsAmbiguous) {
    for (const char* program : {"S ⋈ SP P", "S natural join SP (P)", "S × SP σ pid = 10 P"}) {
        const std::string report = outcome(program);
        EXPECT_NE(report.find("may be a condition or a relation: write the condition in brackets"),
                  std::string::npos)
            << program << ": " << report;
    }
    EXPECT_NE(outcome("S ⋈ SP P").find("'⋈[SP]'"), std::string::npos);
    // A join followed by a relation and another operator is no such case.
    EXPECT_EQ(outcome("S ⋈ SP ⋈ P"), outcome("join[](join[](S, SP), P)"));
}

// Every code point that the notation's tools spell an operator or a connective with, each
// beside its bracketed twin.
TEST(Notation, EveryLookalikeCodePoint) {
    const std::pair<const char*, const char*> cases[] = {
        {"S × P", "product(S, P)"},
        {"S ⨯ P", "product(S, P)"},
        {"S ⋈ SP", "join[](S, SP)"},
        {"S ⨝ SP", "join[](S, SP)"},
        {"S ⟕ SP", "leftjoin[](S, SP)"},
        {"S ⧑ SP", "leftjoin[](S, SP)"},
        {"SP ⟖ S", "rightjoin[](SP, S)"},
        {"SP ⧒ S", "rightjoin[](SP, S)"},
        {"SP ⟗ S", "fulljoin[](SP, S)"},
        {"SP ⧓ S", "fulljoin[](SP, S)"},
        {"S ⋉ SP", "halfjoin(S, SP)"},
        {"SP ⋊ S", "halfjoin(S, SP)"},
        {"S ▷ SP", "antijoin[](S, SP)"},
        {"S ⊳ SP", "antijoin[](S, SP)"},
        {"SP ÷ P", "divide(SP, P)"},
        {"π sid S ∪ π sid SP", "union(π[sid](S), π[sid](SP))"},
        {"π sid S ∩ π sid SP", "cut(π[sid](S), π[sid](SP))"},
        {"π sid S − π sid SP", "minus(π[sid](S), π[sid](SP))"},
        {"π sid S ∖ π sid SP", "minus(π[sid](S), π[sid](SP))"},
        {"π sid S \\ π sid SP", "minus(π[sid](S), π[sid](SP))"},
        {"π sid S - π sid SP", "minus(π[sid](S), π[sid](SP))"},
        {"π sid S", "project[sid](S)"},
        {"σ sid ≥ 2 ∧ sid ≤ 2 ∨ ¬ sid ≠ 1 S", "σ[sid >= 2 and sid <= 2 or not sid != 1](S)"},
        {"ρ T S", "rename[T](S)"},
        {"β T S", "rename[T](S)"},
        {"ρ sid → a S", "rename[sid -> a](S)"},
        {"ρ a ← sid S", "rename[sid -> a](S)"},
        {"ρ sid ➡ a S", "rename[sid -> a](S)"},
        {"γ city; count(*) → n S", "group[city; count(*) -> n](S)"},
        {"τ name S", "sort[name](S)"},
        {"δ S", "S"},
        {"∂ S", "S"},
    };
    for (const auto& [textbook, bracketed] : cases) {
        const std::string want = outcome(bracketed);
        EXPECT_EQ(want.rfind("error", 0), std::string::npos) << bracketed << ": " << want;
        EXPECT_EQ(outcome(textbook), want) << textbook;
    }
}

}  // namespace

namespace {

// Any textbook expression stands where the bracketed language takes an operand, and a call of
// the bracketed language where the notation does: in parentheses, nested, after a bare
// condition. Each is paired with the bracketed form.
TEST(Notation, MixedNotationInsideCallsAndAroundThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"rename[Q]((S) ⋈_{S.sid = SP.sid} (SP))", "rename[Q](tetajoin[S.sid = SP.sid](S, SP))"},
        {"rename[Q](((S)) ⋈ ((SP)))", "rename[Q](join[](S, SP))"},
        {"project[name](select[city = 'Paris']((S) ⋈ (SP)))",
         "project[name](select[city = 'Paris'](join[](S, SP)))"},
        {"union(π sid S ∪ π sid SP, π sid (σ sid > 2 (S)))",
         "union(union(project[sid](S), project[sid](SP)), project[sid](select[sid > 2](S)))"},
        {"join(S, SP ⋈ P)", "join[](S, join[](SP, P))"},
        {"join(S, SP, σ pid = 10 P)", "join(S, SP, select[pid = 10](P))"},
        {"project[sid]((S) ∪ (S)) − π sid SP", "minus(project[sid](S), project[sid](SP))"},
        {"X := rename[Q]((S) ⋈ (SP)); π[name](X ⋈ P)",
         "X = join[](S, SP); project[name](join[](X, P))"},
        {"semijoin[S.sid = SP.sid]((S), σ pid = 20 (SP))",
         "semijoin[S.sid = SP.sid](S, select[pid = 20](SP))"},
        {"limit[1](τ name desc (S ⋈ SP))", "limit[1](sort[name desc](join[](S, SP)))"},
        {"DELTA (π sid SP)", "delta(project[sid](SP))"},
        {"S ⋈ S.sid = 1 join[](SP, P)", "tetajoin[S.sid = 1](S, join[](SP, P))"},
        {"X = S; S ⟕ S.sid = 1 X", "X = S; leftjoin[S.sid = 1](S, X)"},
        {"S ⋉ SP join[sid < pid] P", "tetajoin[sid < pid](halfjoin(S, SP), P)"},
        {"σ (city = 'Paris') (S)", "select[city = 'Paris'](S)"},
        {"select (sid > 1 or city = 'Paris') π sid, city S",
         "select[sid > 1 or city = 'Paris'](project[sid, city](S))"},
        {"σ(S)", "select[](S)"},
        // The bracketed language's conditions take the textbooks' spellings too.
        {"σ[sid ≠ 2 ∧ city = 'Paris'](S)", "σ[sid != 2 and city = 'Paris'](S)"},
        {"select[sid == 2 OR NOT city = 'Paris'](S)", "select[sid = 2 or not city = 'Paris'](S)"},
        {"σ[!(sid = 2) and sid ≤ 2 ∨ sid ≥ 3](S)", "σ[not (sid = 2) and sid <= 2 or sid >= 3](S)"},
        {"S ⋈_{S.sid = SP.sid ∧ SP.pid ≠ 10} SP",
         "tetajoin[S.sid = SP.sid and SP.pid != 10](S, SP)"},
    };
    for (const auto& [mixed, bracketed] : cases) {
        const std::string want = outcome(bracketed);
        EXPECT_EQ(want.rfind("error", 0), std::string::npos) << bracketed << ": " << want;
        EXPECT_EQ(outcome(mixed), want) << mixed;
    }
}

// Where a report stands: "column N" in a program of one line, as the bracketed language's
// reports say, the line too in a program of several; a parameter's report at the parameter.
TEST(Notation, ReportsStandWhereTheFaultIs) {
    struct Case {
        const char* program;
        const char* reason;  // empty: the report's own text is not the point
        int line;
        int column;
    };
    const Case cases[] = {
        {"π name (S ⋈", "Syntax error at column 12: expected a relation", 1, 12},
        {"X = S\nπ name (X ⋈", "Syntax error at line 2, column 12: expected a relation", 2, 12},
        {"S ⋈[sid] SP", "Syntax error at column 8: expected a comparison", 1, 8},
        {"π[name](S ⋈)", "Syntax error at column 12: expected a relation", 1, 12},
        {"τ sid assc S", "Syntax error at column 12: text after the expression", 1, 12},
        {"limit 1.5 S", "", 1, 7},
        {"limit_{ 1.5 } S", "", 1, 9},
        {"ρ x/name (S)", "", 1, 3},
        {"ρ[x/name](S)", "", 1, 3},
        {"S ⋈ SP ∪ rename[a/b](S)", "", 1, 17},
        {"X = S\nlimit 1.5 X", "", 2, 7},
        // A parameter the notation wrote anew (blanks, arrows) is reported at its start.
        {"γ city; cnt(*) → n (S)", "", 1, 3},
    };
    for (const Case& c : cases) {
        Database db;
        db.addTable(relam::test::makeTable("S", {"sid int", "name string", "city string"},
                                           {{"1", "Anna", "Paris"}}));
        db.addTable(relam::test::makeTable("SP", {"sid int", "pid int"}, {{"1", "10"}}));
        try {
            relam::evaluateProgram(relam::parseProgram(c.program), db);
            ADD_FAILURE() << c.program << " was read";
        } catch (const Exception& e) {
            if (*c.reason != '\0') {
                EXPECT_EQ(e.getMessage(), c.reason) << c.program;
            }
            EXPECT_EQ(e.getFaultLine(), c.line) << c.program << ": " << e.getMessage();
            EXPECT_EQ(e.getFaultColumn(), c.column) << c.program << ": " << e.getMessage();
        }
    }
}

// Queries as a student writes them over the supplier database, each beside the bracketed
// form that means it.
TEST(Notation, AStudentsQueries) {
    const std::pair<const char*, const char*> cases[] = {
        {"π name(σ city='Paris'(S))", "project[name](select[city = 'Paris'](S))"},
        {"π S.name (σ S.sid = SP.sid (S × SP))",
         "project[S.name](select[S.sid = SP.sid](product(S, SP)))"},
        {"π name ((π sid (S) − π sid (SP)) ⋈ S)",
         "project[name](join[](minus(project[sid](S), project[sid](SP)), S))"},
        {"π name (S ⋈ (π sid, pid (SP) ÷ π pid (P)))",
         "project[name](join[](S, divide(project[sid, pid](SP), project[pid](P))))"},
        {"γ count(*) -> n (S)", "group[; count(*) -> n](S)"},
        {"γ_{city, COUNT(*) -> n} S", "group[city; count(*) -> n](S)"},
        {"γ sid; COUNT(pid) -> parts (SP)", "group[sid; count(pid) -> parts](SP)"},
        {"π Supplier.name (ρ Supplier (S))", "project[name](S)"},
        {"π s1.name, s2.name (σ s1.city = s2.city ∧ s1.sid < s2.sid (ρ s1 S × ρ s2 S))",
         "project[s1.name, s2.name](tetajoin[s1.city = s2.city and s1.sid < s2.sid]"
         "(rename[s1](S), rename[s2](S)))"},
        {"π name (S ▷ SP)", "project[name](antijoin(S, SP))"},
        {"Paris := σ city = 'Paris' S\nπ name (Paris ⋈ SP)",
         "Paris = select[city = 'Paris'](S); project[name](join(Paris, SP))"},
        {"π name (\n  σ city = 'Paris' (S)\n)", "project[name](select[city = 'Paris'](S))"},
        {"σ NOT (city = 'Paris') (S)", "select[not (city = 'Paris')](S)"},
        {"π sid σ pid=10 ∨ pid=20 SP", "project[sid](select[pid = 10 or pid = 20](SP))"},
        {"A = π sid (SP); B = π sid (S); B − A", "minus(project[sid](S), project[sid](SP))"},
        {"π name (σ city = 'Paris' (S)) ; -- suppliers in Paris",
         "project[name](select[city = 'Paris'](S))"},
        {"ρ sid → supplier, name → supplier_name (S)",
         "rename[sid -> supplier, name -> supplier_name](S)"},
        {"X = S\n(S) ⨝ X", "join[](S, S)"},
        {"S JOIN SP", "join[](S, SP)"},
        {"π pid (P) − π pid (σ sid = 2 (SP)) ∪ π pid (σ sid = 1 SP)",
         "union(minus(project[pid](P), project[pid](select[sid = 2](SP))), "
         "project[pid](select[sid = 1](SP)))"},
    };
    for (const auto& [query, bracketed] : cases) {
        const std::string want = outcome(bracketed);
        EXPECT_EQ(want.rfind("error", 0), std::string::npos) << bracketed << ": " << want;
        EXPECT_EQ(outcome(query), want) << query;
    }
}

// Names hold letters beyond ASCII in the notation as in the bracketed language; a name with a
// "-" and no blanks is the bracketed language's table as it always was, and the notation's
// minus where blanks set it apart.
TEST(Notation, NamesWithLettersBeyondAsciiAndHyphens) {
    Database db;
    db.addTable(relam::test::makeTable("Hallgató", {"név string", "város string"},
                                       {{"Anna", "Pécs"}, {"Béla", "Győr"}}));
    db.addTable(
        relam::test::makeTable("my-table", {"név string", "város string"}, {{"Anna", "Pécs"}}));
    auto rows = [&](const std::string& program) {
        try {
            return relam::evaluateProgram(relam::parseProgram(program), db).getRowNumber();
        } catch (const Exception& e) {
            ADD_FAILURE() << program << ": " << e.getMessage();
            return -1;
        }
    };
    EXPECT_EQ(rows("π név (σ város = 'Pécs' (Hallgató))"), 1);
    EXPECT_EQ(rows("π név σ város ≠ 'Pécs' Hallgató"), 1);
    EXPECT_EQ(rows("Hallgató ⋈ Hallgató"), 2);
    EXPECT_EQ(rows("project[név](my-table)"), 1);
    EXPECT_EQ(rows("π név (\"my-table\")"), 1);
    EXPECT_EQ(rows("Hallgató - \"my-table\""), 1);
}

}  // namespace

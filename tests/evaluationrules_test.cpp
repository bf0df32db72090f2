// The rules of the forms that talk with a person (evaluationrules.h): warnings where numbers are
// compared as texts, and attributes matched by name whatever their type labels; and the
// defaults, the file form's, under which nothing warns and labels still part attributes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "evaluationrules.h"
#include "plaintable.h"
#include "relam/expression/program.h"
#include "relam/model/database.h"
#include "tablemaker.h"

namespace relam {
namespace {

using test::makeTable;

// Keeps every warning told.
class RecordingSink : public WarningSink {
  public:
    void warn(const std::string& text) override { warnings.push_back(text); }
    std::vector<std::string> warnings;
};

Table tableWith(const std::string& name, const std::vector<std::string>& entries,
                const std::vector<std::vector<std::string>>& rows) {
    Table t = makeTable(name, entries);
    for (const auto& r : rows) t.setRow(plain::rowOf(r));
    return t;
}

// Adds courses whose credits mix numbers and a text, and clean ones; a CSV-like table of students
// (every label `string`) and typed ones.
void addCourseTables(Database& db) {
    db.addTable(tableWith("Mixed", {"cid int", "title string", "credits int"},
                          {{"1", "Databases", "6"},
                           {"2", "Algorithms", "8"},
                           {"3", "Seminar", "n/a"},
                           {"4", "Logic", "10"}}));
    db.addTable(
        tableWith("Clean", {"cid int", "title string", "credits int"},
                  {{"1", "Databases", "6"}, {"2", "Algorithms", "8"}, {"4", "Logic", "10"}}));
    db.addTable(tableWith("Limits", {"name string", "least int"}, {{"low", "7"}, {"high", "n/a"}}));
    db.addTable(
        tableWith("Students", {"sid string", "name string"}, {{"1", "Anna"}, {"2", "Bela"}}));
    db.addTable(tableWith("Typed", {"sid int", "name string"}, {{"2", "Bela"}, {"3", "Csilla"}}));
    db.addTable(tableWith("Enrolled", {"sid int", "cid int"}, {{"1", "10"}, {"2", "10"}}));
    db.addTable(tableWith("Courses", {"cid string"}, {{"10"}}));
}

// The value of `program` under `rules`, and the warnings told while it ran.
struct Evaluation {
    Table value;
    std::vector<std::string> warnings;
};

Evaluation runUnder(const std::string& program, bool personRules) {
    Database db;
    addCourseTables(db);
    RecordingSink sink;
    EvaluationRules rules;
    if (personRules) {
        rules.warnings = &sink;
        rules.attributesByName = true;
    }
    ScopedEvaluationRules scope(rules);
    Table value = evaluateProgram(parseProgram(program), db);
    return {value, sink.warnings};
}

TEST(EvaluationRules, NumbersComparedAsTextsWarnOnceNamingOperatorAttributeValueAndRow) {
    static const struct {
        const char* program;
        const char* warning;  // empty: none
    } kCases[] = {
        {"γ[; max(credits) -> m](Mixed)",
         "max(credits) compares as texts, not as numbers: 'n/a' (credits, row 3) is not a number "
         "but '6' (credits, row 1) is"},
        {"γ[title; min(credits) -> m](Mixed)",
         "min(credits) compares as texts, not as numbers: 'n/a' (credits, row 3) is not a number "
         "but '6' (credits, row 1) is"},
        {"τ[credits](Mixed)",
         "sort compares as texts, not as numbers: 'n/a' (credits, row 3) is not a number but '6' "
         "(credits, row 1) is"},
        {"σ[credits < 9](Mixed)",
         "select compares as texts, not as numbers: 'n/a' (credits, row 3) is not a number but "
         "the constant '9' is"},
        {"σ[9 > credits](Mixed)",
         "select compares as texts, not as numbers: 'n/a' (credits, row 3) is not a number but "
         "the constant '9' is"},
        {"σ[credits > 'six'](Clean)",
         "select compares as texts, not as numbers: the constant 'six' is not a number but '6' "
         "(credits, row 1) is"},
        {"σ[title > 5](Clean)",
         "select compares as texts, not as numbers: 'Databases' (title, row 1) is not a number "
         "but the constant '5' is"},
        {"σ[title > cid](Clean)",
         "select compares as texts, not as numbers: 'Databases' (title, row 1) is not a number "
         "but '1' (cid, row 1) is"},
        // The pairs come Clean's rows outermost: the second pair meets Limits' second row.
        {"Clean ⋈[Clean.credits >= Limits.least] Limits",
         "theta join compares as texts, not as numbers: 'n/a' (Limits.least, row 2) is not a "
         "number but '6' (Clean.credits, row 1) is"},
        // Numbers alone, texts alone, equality, and NULL-free columns of one kind: no warning.
        {"γ[; max(credits) -> m, min(title) -> t](Clean)", ""},
        {"τ[title desc, credits](Clean)", ""},
        {"σ[credits < 9 and title > 'B'](Clean)", ""},
        {"σ[credits = 'n/a'](Mixed)", ""},
        {"Clean ⋈[Clean.credits >= C2.cid] ρ[C2](Clean)", ""},
    };
    for (const auto& c : kCases) {
        const std::string program = c.program;
        Evaluation run = runUnder(program, true);
        std::vector<std::string> expected;
        if (*c.warning) expected.push_back(c.warning);
        EXPECT_EQ(run.warnings, expected) << c.program;
        // The same answer without anyone listening.
        EXPECT_EQ(plain::plainOf(runUnder(program, false).value), plain::plainOf(run.value))
            << c.program;
    }
}

TEST(EvaluationRules, AWarningCutsALongValueAndShowsNoLineBreak) {
    Database db;
    db.addTable(tableWith("T", {"n int"}, {{"1"}, {"line\nbreak" + std::string(60, 'x')}}));
    RecordingSink sink;
    EvaluationRules rules{&sink, true};
    ScopedEvaluationRules scope(rules);
    evaluateProgram(parseProgram("τ[n](T)"), db);
    ASSERT_EQ(sink.warnings.size(), 1u);
    EXPECT_EQ(sink.warnings[0], "sort compares as texts, not as numbers: 'line?break" +
                                    std::string(30, 'x') +
                                    "...' (n, row 2) is not a number but '1' (n, row 1) is");
}

// Every operator that matches attributes, on a CSV-like operand (labels `string`) and a typed
// one: matched by name, the left operand's label kept, one warning naming both labels, and no
// two attributes of one name.
TEST(EvaluationRules, AttributesOfOneNameAndTwoLabelsMatchByName) {
    static const struct {
        const char* program;
        const char* schema;  // of the value, as a header writes it
        std::size_t rows;
    } kCases[] = {
        {"join(Students, Typed)", "sid string, name string)", 1},
        {"join(Typed, Students)", "sid int, name string)", 1},
        {"semijoin(Students, Enrolled)", "sid string, name string)", 2},
        {"antijoin(Students, Typed)", "sid string, name string)", 1},
        {"leftjoin(Students, Typed)", "sid string, name string)", 2},
        {"rightjoin(Students, Typed)", "sid string, name string)", 2},
        {"fulljoin(Students, Typed)", "sid string, name string)", 3},
        {"union(Students, Typed)", "sid string, name string)", 3},
        {"minus(Students, Typed)", "sid string, name string)", 1},
        {"cut(Students, Typed)", "sid string, name string)", 1},
        {"divide(Enrolled, Courses)", "sid int)", 2},
    };
    for (const auto& c : kCases) {
        Evaluation run = runUnder(c.program, true);
        EXPECT_EQ(run.value.getAttributes().getAttributesAsString(), c.schema) << c.program;
        EXPECT_EQ(run.value.getRowNumber(), static_cast<int>(c.rows)) << c.program;
        std::set<std::string> names;
        for (const Attribute& a : run.value.schema().entries())
            EXPECT_TRUE(names.insert(a.getSecond()).second) << c.program;
        ASSERT_EQ(run.warnings.size(), 1u) << c.program;
        const std::string& warning = run.warnings[0];
        EXPECT_NE(warning.find("matches the attribute '"), std::string::npos) << warning;
        EXPECT_NE(warning.find(" int in "), std::string::npos) << warning;
        EXPECT_NE(warning.find(" string in "), std::string::npos) << warning;
    }
    EXPECT_EQ(runUnder("join(Students, Typed)", true).warnings[0],
              "join matches the attribute 'sid' by its name, though it is string in Students and "
              "int in Typed: the result keeps string");
}

// A product or theta join of a table with itself would name two attributes alike: refused,
// with the advice to rename, where attributes go by name; the file form keeps its self-product.
TEST(EvaluationRules, NoResultHasTwoAttributesOfOneName) {
    for (const char* program :
         {"Students × Students", "Students ⋈[1 = 1] Students", "product(Students, Students)"}) {
        try {
            runUnder(program, true);
            ADD_FAILURE() << program << " was not refused";
        } catch (const Exception& e) {
            EXPECT_NE(e.getMessage().find("would have two attributes named 'Students."),
                      std::string::npos)
                << e.getMessage();
            EXPECT_NE(e.getAdvice().find("rename"), std::string::npos) << e.getAdvice();
        }
    }
    EXPECT_EQ(runUnder("Students × ρ[S2](Students)", true).value.getColumnNumber(), 4);
    Table self = runUnder("Students × Students", false).value;
    EXPECT_EQ(self.getAttributes().getAttributesAsString(),
              "Students.sid string, Students.name string, Students.sid string, Students.name "
              "string)");
}

// The file form's rule: name and type. Its natural join of the two matches on name alone and
// keeps both sids, its join of Students and Enrolled is their product, and its union refuses
// them, as it always did; nothing warns.
TEST(EvaluationRules, TheDefaultsMatchByNameAndTypeAndNeverWarn) {
    Evaluation joined = runUnder("join(Students, Typed)", false);
    EXPECT_EQ(joined.value.getAttributes().getAttributesAsString(),
              "sid string, name string, sid int)");
    EXPECT_EQ(joined.value.getRowNumber(), 1);
    EXPECT_EQ(runUnder("join(Students, Enrolled)", false).value.getColumnNumber(), 4);
    EXPECT_THROW(runUnder("union(Students, Typed)", false), Exception);
    EXPECT_TRUE(runUnder("σ[credits < 9](Mixed)", false).warnings.empty());
}

}  // namespace
}  // namespace relam

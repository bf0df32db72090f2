// The extended algebra through both notations: values in conditions, LIKE, IN, BETWEEN,
// computed columns and aggregates of values, over a small course database.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "exception.h"
#include "relam/expression/program.h"
#include "relam/operators/condition.h"
#include "tablemaker.h"

namespace relam {
namespace {

// The attribute names (with types) and rows of what `program` evaluates to, "~" for NULL, or
// the report it raises.
std::string outcome(const std::string& program) {
    // Each call builds a fresh database, so no case can see tables or changes left by another
    // case.
    Database db;
    // The rows are chosen for the cases below. "n/a" in the int column credits is not a number, so
    // arithmetic on it gives NULL. "4.5" puts a fraction into an int column. "Databases" and
    // "databases lab" differ only in case, which separates like from ilike. "100% Fun" holds a
    // literal percent sign.
    db.addTable(test::makeTable("courses", {"name string", "credits int", "dept string"},
                                {{"Databases", "6", "CS"},
                                 {"Logic", "4", "Math"},
                                 {"databases lab", "3", "CS"},
                                 {"Algebra", "4.5", "Math"},
                                 {"100% Fun", "n/a", "Art"}}));
    // The qty of 0 in the third row makes price / qty a division by zero, which the cases expect
    // to give NULL. The second row's 0.1 * 3 is expected to compare equal to 0.3 and to print as
    // 0.3.
    db.addTable(test::makeTable("orders", {"id int", "price real", "qty int"},
                                {{"1", "2.50", "4"}, {"2", "0.1", "3"}, {"3", "7", "0"}}));
    // The attribute name e-mail contains a minus sign. The cases use it to check that a schema
    // name written as one run reads as that attribute, while a-1 still subtracts.
    db.addTable(test::makeTable("R", {"e-mail string", "a int"}, {{"x@y", "1"}, {"z@w", "2"}}));
    try {
        // Both parsing and evaluation may throw Exception; the catch below turns the report into
        // the returned string.
        Table t = evaluateProgram(parseProgram(program), db);
        std::string out;
        // The header line gives each attribute as its name, a blank and its type, separated by
        // commas and ended by a newline, for example "name string,double_credits int\n".
        for (int p = 0; p < t.getColumnNumber(); ++p)
            out += t.schema().at(p).getSecond() + " " + t.schema().at(p).getFirst() +
                   (p + 1 < t.getColumnNumber() ? "," : "\n");
        for (int i = 0; i < t.getRowNumber(); ++i) {
            for (int p = 0; p < t.getColumnNumber(); ++p) {
                const Data& d = t.rowValues(i)[p];
                // A cell that is not text and equals a default-constructed Data is written as "~",
                // the NULL marker. For example, credits + 1 on the "n/a" row gives "c int\n~\n".
                // Every other cell is written as its text.
                out +=
                    (!d.isText() && d == Data() ? std::string("~") : std::string(d.textValue())) +
                    (p + 1 < t.getColumnNumber() ? "," : "\n");
            }
        }
        // A result with no rows is the header line alone.
        return out;
    } catch (const Exception& e) {
        // The report is prefixed with "error ", so a case can spell out the whole message, for
        // example "error Unknown attribute: 'nosuch'!".
        return "error " + e.getMessage();
    }
}

TEST(ExtendedAlgebra, ConditionsCompareComputedValues) {
    const std::pair<const char*, const char*> kCases[] = {
        {"project[name](select[credits * 2 > 8](courses))", "name string\nDatabases\nAlgebra\n"},
        {"project[name](select[(credits + 1) * 2 = 10](courses))", "name string\nLogic\n"},
        {"project[name](select[credits % 2 = 1](courses))", "name string\ndatabases lab\n"},
        {"project[id](select[price * qty = 10](orders))", "id int\n1\n"},
        {"project[id](select[price * qty = 0.3](orders))", "id int\n2\n"},
        {"project[name](select[length(name) < 6](courses))", "name string\nLogic\n"},
        {"project[name](select[lower(name) = 'databases'](courses))", "name string\nDatabases\n"},
        {"project[name](select[dept || '/' || credits = 'CS/3'](courses))",
         "name string\ndatabases lab\n"},
        // A value that is not a number is NULL: the comparison is false, "not" makes it true.
        {"project[name](select[not credits + 0 > 0](courses))", "name string\n100% Fun\n"},
        {"project[id](select[price / qty < 1](orders))", "id int\n1\n2\n"},  // 7 / 0 is NULL
        {"project[name](select[-credits < -5](courses))", "name string\nDatabases\n"},
        // A name of the schema written as one run is still that attribute.
        {"project[a](select[e-mail = 'z@w'](R))", "a int\n2\n"},
        {"project[a](select[a-1 = 0](R))", "a int\n1\n"},
    };
    // The program is streamed into the failure message so that a failing case names itself.
    for (const auto& [program, expected] : kCases) EXPECT_EQ(outcome(program), expected) << program;
}

// like is case-sensitive: '%a%' rejects "Algebra" but not "Logic", while ilike 'd%' matches both
// spellings of databases. In a pattern, % and _ are wildcards, so '100%' matches "100% Fun".
// between includes its bounds and keeps 4 and 4.5 for 4 and 5. Its second "and" belongs to the
// range, not to the logical and that follows.
TEST(ExtendedAlgebra, LikeInAndBetween) {
    const std::pair<const char*, const char*> kCases[] = {
        {"project[name](select[name like 'D%'](courses))", "name string\nDatabases\n"},
        {"project[name](select[name LIKE '%abases%'](courses))",
         "name string\nDatabases\ndatabases lab\n"},
        {"project[name](select[name ilike 'd%'](courses))",
         "name string\nDatabases\ndatabases lab\n"},
        {"project[name](select[name not like '%a%'](courses))", "name string\nLogic\n100% Fun\n"},
        {"project[name](select[name like '_ogic'](courses))", "name string\nLogic\n"},
        {"project[name](select[name like '100%'](courses))", "name string\n100% Fun\n"},
        {"project[name](select[dept in ('Art', 'Math')](courses))",
         "name string\nLogic\nAlgebra\n100% Fun\n"},
        {"project[name](select[dept NOT IN ('CS', 'Math')](courses))", "name string\n100% Fun\n"},
        {"project[name](select[credits in (3, 2 + 2)](courses))",
         "name string\nLogic\ndatabases lab\n"},
        // A comma with no blank after it still separates the list's values.
        {"project[name](select[credits in (3,2 + 2)](courses))",
         "name string\nLogic\ndatabases lab\n"},
        {"project[name](select[dept in ('Art','Math')](courses))",
         "name string\nLogic\nAlgebra\n100% Fun\n"},
        {"project[name](select[credits between 4 and 5](courses))",
         "name string\nLogic\nAlgebra\n"},
        {"project[name](select[credits between 4 and 5 and dept = 'Math' or name = 'x'](courses))",
         "name string\nLogic\nAlgebra\n"},
        {"project[name](select[credits not between 4 and 5 and dept = 'CS'](courses))",
         "name string\nDatabases\ndatabases lab\n"},
        {"project[name](select[((credits + 1)) * 2 = 10 and (dept = 'Math')](courses))",
         "name string\nLogic\n"},
        {"project[name](select[(((credits) = 6))](courses))", "name string\nDatabases\n"},
    };
    for (const auto& [program, expected] : kCases) EXPECT_EQ(outcome(program), expected) << program;
}

// Computed columns carry types. A product of ints is int, and a division is real even from ints: 4
// / 2 shows as "2" typed real. round(4 / 3, 2) gives 1.33 and round(4.5 / 3, 2) gives 1.5. For
// Math, sum(credits * 2) is 8 + 9 = 17, typed int. The sum of price * qty is 10 + 0.3 + 0 = 10.3.
// The longest name, "databases lab", has 13 characters.
TEST(ExtendedAlgebra, ComputedColumnsAndAggregatesOfValues) {
    const std::pair<const char*, const char*> kCases[] = {
        {"project[name, credits * 2 -> double_credits](select[dept = 'CS'](courses))",
         "name string,double_credits int\nDatabases,12\ndatabases lab,6\n"},
        {"project[id, price * qty -> total](orders)", "id int,total real\n1,10\n2,0.3\n3,0\n"},
        {"project[upper(dept) -> d](courses)", "d string\nCS\nMATH\nART\n"},
        {"project[credits / 2 -> half](select[dept = 'Math'](courses))", "half real\n2\n2.25\n"},
        {"project[name -> title](select[credits = 3](courses))", "title string\ndatabases lab\n"},
        {"project[substr(name, 1, 3) → p, round(credits / 3, 2) -> r](select[dept = "
         "'Math'](courses))",
         "p string,r real\nLog,1.33\nAlg,1.5\n"},
        {"project[credits + 1 -> c](select[dept = 'Art'](courses))", "c int\n~\n"},
        {"group[dept; sum(credits * 2) -> s](select[dept != 'Art'](courses))",
         "dept string,s int\nCS,18\nMath,17\n"},  // 4.5 * 2 is the integer 9
        {"group[; sum(price * qty) -> total, count(distinct qty) -> q](orders)",
         "total real,q int\n10.3,3\n"},
        {"group[; count(DISTINCT dept) -> depts, count(dept) -> rows](courses)",
         "depts int,rows int\n3,5\n"},
        {"group[; max(length(name)) -> longest](courses)", "longest int\n13\n"},
    };
    for (const auto& [program, expected] : kCases) EXPECT_EQ(outcome(program), expected) << program;
}

// These cases check the exact report for each kind of malformed input. || concatenates values, so
// "a || b" is a value and not a condition, and || cannot join two comparisons. distinct is
// accepted inside count but rejected inside sum.
TEST(ExtendedAlgebra, ReportsWhatDoesNotRead) {
    const std::pair<const char*, const char*> kCases[] = {
        {"select[credits * > 2](courses)", "error Invalid condition: 'credits * > 2'!"},
        {"select[a || b](courses)", "error Invalid condition: 'a || b'!"},
        {"select[credits = 1 || credits = 2](courses)",
         "error Invalid condition: 'credits = 1 || credits = 2'!"},
        {"select[name in 'x'](courses)", "error Invalid condition: 'name in 'x''!"},
        {"select[name between 1](courses)", "error Invalid condition: 'name between 1'!"},
        {"select[nosuch + 1 = 2](courses)", "error Unknown attribute: 'nosuch'!"},
        {"project[credits * 2 -> ](courses)", "error Invalid expression: 'credits * 2 ->'!"},
        {"project[credits * -> c](courses)", "error Invalid expression: 'credits * -> c'!"},
        {"project[credits * 2 -> c, name -> c](courses)", "error Duplicate output name: 'c'!"},
        {"group[; sum(distinct credits) -> s](courses)",
         "error Invalid aggregate, expected 'aggregate(attribute) -> name': 'sum(distinct "
         "credits) -> s'!"},
    };
    for (const auto& [program, expected] : kCases) EXPECT_EQ(outcome(program), expected) << program;
    // 150 parentheses around a single value exceed the nesting the value parser accepts. Only the
    // phrase "nested too deeply" is checked, not the whole report.
    const std::string deep =
        "select[credits = " + std::string(150, '(') + "1" + std::string(150, ')') + "](courses)";
    EXPECT_NE(outcome(deep).find("nested too deeply"), std::string::npos) << outcome(deep);
    // Deeply nested conditions stay fine, as before values had operators.
    const std::string conditions = "project[name](select[" + std::string(5000, '(') +
                                   "credits = 6" + std::string(5000, ')') + "](courses))";
    EXPECT_EQ(outcome(conditions), "name string\nDatabases\n");
}

// Qualified names such as courses.credits and plain names both resolve inside arithmetic and
// aggregates, just as they do when they stand alone.
TEST(ExtendedAlgebra, NamesInsideValuesResolveAsPlainNamesDo) {
    const std::pair<const char*, const char*> kCases[] = {
        // "courses.credits" names the credits that came from courses, inside a value too.
        {"project[name](select[courses.credits * 2 > 8](join(courses, select[dept = "
         "'CS'](courses))))",
         "name string\nDatabases\n"},
        {"project[name, courses.credits + 1 -> c](select[dept = 'CS'](courses))",
         "name string,c int\nDatabases,7\ndatabases lab,4\n"},
        {"group[; sum(courses.credits * 2) -> s](select[dept = 'CS'](courses))", "s int\n18\n"},
        // A join given a condition keeps its operand's attributes qualified; a plain name, also
        // inside a value, still finds the one it names.
        {"project[name](select[credits * 2 > 8](semijoin[courses.dept = 'CS' and R.a = 1](courses, "
         "R)))",
         "courses.name string\nDatabases\n"},
        {"select[courses.credits * a > 8](leftjoin[R.a = 2 and courses.credits = 6](courses, R))",
         "courses.name string,courses.credits int,courses.dept string,R.e-mail string,R.a int\n"
         "Databases,6,CS,z@w,2\n"},
        // Two attributes called credits: the value names neither alone.
        {"select[credits + 1 > 2](product(courses, rename[C](courses)))",
         "error Ambiguous attribute: 'credits'! Rename an operand to tell them apart."},
    };
    for (const auto& [program, expected] : kCases) EXPECT_EQ(outcome(program), expected) << program;
}

// Each textbook form, using Greek letters and symbols without brackets, must give exactly the
// outcome of its bracketed twin. Spacing, letter case and operand order may differ between the
// two, for example 2 * (credits + 1) against (credits+1)*2.
TEST(ExtendedAlgebra, TextbookFormsMeanTheirBracketedTwins) {
    const std::pair<const char*, const char*> kCases[] = {
        {"π name, credits * 2 -> double_credits (courses)",
         "project[name, credits * 2 -> double_credits](courses)"},
        {"π name (σ credits * 2 > 8 ∧ name LIKE 'D%' (courses))",
         "project[name](select[credits * 2 > 8 and name like 'D%'](courses))"},
        {"π name (σ 2 * (credits + 1) = 10 (courses))",
         "project[name](select[(credits+1)*2 = 10](courses))"},
        {"π name σ dept NOT IN ('CS', 'Art') ∧ credits BETWEEN 4 AND 4.5 courses",
         "project[name](select[dept not in ('CS','Art') and credits between 4 and 4.5](courses))"},
        {"π name σ name not ilike '%A%' courses",
         "project[name](select[name not ilike '%A%'](courses))"},
        {"π name σ lower(dept) || '!' = 'cs!' courses",
         "project[name](select[lower(dept) || '!' = 'cs!'](courses))"},
        {"γ dept; sum(credits * 2) -> s, count(distinct name) -> n (courses)",
         "group[dept; sum(credits * 2) -> s, count(distinct name) -> n](courses)"},
        {"π id, round(price * qty / 3, 1) -> r (orders)",
         "project[id, round(price * qty / 3, 1) -> r](orders)"},
        {"π name σ -credits < -5 courses", "project[name](select[-credits < -5](courses))"},
    };
    for (const auto& [textbook, bracketed] : kCases) {
        const std::string expected = outcome(bracketed);
        // rfind("error", 0) checks only whether the outcome starts with "error". This keeps two
        // identical error reports from letting a pair pass.
        EXPECT_EQ(expected.rfind("error", 0), std::string::npos) << bracketed << ": " << expected;
        EXPECT_EQ(outcome(textbook), expected) << textbook;
    }
}

}  // namespace
}  // namespace relam

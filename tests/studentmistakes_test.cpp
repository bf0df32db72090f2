/*
 * Runs programs with mistakes through the workbench, as `relam -e` would run them over three small
 * CSV tables, and compares the whole standard error with the report expected for each. A report
 * has a first line "relam: error: " followed by the message, then the faulty program line indented
 * four spaces, then a caret under the faulty column, then hint lines indented two spaces. The
 * fixture writes the tables into a scratch folder before each test and removes it after. reportOf
 * builds an Invocation, runs it and checks that it fails and prints nothing to standard output.
 * The single test walks a table of programs and reports in both the bracketed and the textbook
 * notation.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/commandline.h"
#include "cli/workbench.h"
#include "scratchfolder.h"

namespace relam::cli {
namespace {

// The mistakes students make at the workbench, in the bracketed language and in the textbook
// notation, each with the report it gets: what went wrong, where (the program's line with a
// caret under the fault) and what to do about it, over the tables S(sid, name, city),
// P(pid, pname), SP(sid, pid, qty).
class StudentMistakesTest : public ::testing::Test, protected test::ScratchFolder {
  protected:
    // Each test gets a fresh folder with the same three CSV files. Their first line names the
    // attributes and each later line is a row, so S has two rows, P one and SP one.
    void SetUp() override {
        makeFolder("mistakes_");
        // S's attributes sid, name and city are the list that the "The operand's attributes are"
        // hints print, in this order. The near-misses nme, Name and citty are matched against them
        // for the "Did you mean" hints.
        writeFile(path("S.csv"), "sid,name,city\n1,Jones,Paris\n2,Smith,London\n");
        // P's attributes pid and pname differ from S's, which makes union(S, P) and divide(S, P)
        // fail on their schemas. pname is also the nearest name when name is looked up in P.
        writeFile(path("P.csv"), "pid,pname\n7,bolt\n");
        // SP shares sid and pid with the other two, so the joins in the cases pass type checks and
        // fail only on an unknown table name.
        writeFile(path("SP.csv"), "sid,pid,qty\n1,7,100\n");
    }
    // Removes the folder and the CSV files that SetUp wrote, so each test starts without them.
    void TearDown() override { removeFolder(); }

    // The standard error of `relam -e program S.csv P.csv SP.csv`.
    std::string reportOf(const std::string& program) {
        // Form::Expression makes the input be read as the program text itself, as `-e` does, and
        // not as the name of a file.
        Invocation invocation;
        invocation.form = Form::Expression;
        // The program may hold several statements, split by `;` or line ends, like "X = S\nπ
        // name". The report then shows only the line where the fault is, and the message says
        // which line it is.
        invocation.input = program;
        // The files are given in the order S, P, SP, which is the order that "The tables are: S,
        // P, SP." lists. Each table takes its name from its file's name without the extension.
        invocation.files = {path("S.csv"), path("P.csv"), path("SP.csv")};
        // Both streams are captured in memory, so the test compares them exactly, spaces and line
        // ends included.
        std::ostringstream out, err;
        // 1 is the status the workbench returns here for a program that fails. The program is
        // attached so a failing case names itself.
        EXPECT_EQ(runWorkbench(invocation, nullptr, out, err), 1) << program;
        // Standard output must stay empty even for "project[name](S);;project[nme](S)". Its first
        // statement is correct, so no result is printed before the fault in a later statement is
        // found.
        EXPECT_EQ(out.str(), "") << program;
        // Only standard error is returned. Its status and standard output are checked above, so
        // each case in the table only gives the text of its report.
        return err.str();
    }
};

// Carets count characters from the start of the program line, four spaces of indent included. For
// "project[nme](S)" the fault is at column 9, so the caret line holds 4 + 8 spaces. In "σ city =
// 'Paris' && sid > 1 (S)" the `&&` is at column 18, not 19, because the two-byte σ counts once.
// Columns named in hints are program columns: "select[city = 'Paris' && sid > 1](S)" reports 23,
// not the `&&`'s place inside the condition.
TEST_F(StudentMistakesTest, EachMistakeGetsAReportThatSaysWhatToDo) {
    // program is the text given to `-e`, and report is the exact standard error expected for it,
    // ending in a line end.
    struct Case {
        const char* program;
        const char* report;
    };
    // The cases show where the hints fall. A rename or project hint follows a schema mismatch only
    // when the two sides can be made to agree: the sid/pid case has one, while union(S, P) and
    // divide(S, P), whose schemas differ in size, have none. "Did you mean" follows near-miss
    // names and a table name differing only in case. Curly and double quotes get a hint on single
    // quotes. A caret can stand past the last character, as in "S = " at column 5, or under the
    // `]` where a condition ended too early.
    const Case cases[] = {
        {"project[nme](S)",
         "relam: error: Unknown attribute: 'nme'!\n"
         "    project[nme](S)\n"
         "            ^\n"
         "  Did you mean 'name'?\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"project[Name](S)",
         "relam: error: Unknown attribute: 'Name'!\n"
         "    project[Name](S)\n"
         "            ^\n"
         "  Did you mean 'name'?\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"project[name](Supliers)",
         "relam: error: There is no table named: 'Supliers'!\n"
         "    project[name](Supliers)\n"
         "                  ^\n"
         "  The tables are: S, P, SP.\n"},
        {"project[name](s)",
         "relam: error: There is no table named: 's'!\n"
         "    project[name](s)\n"
         "                  ^\n"
         "  Did you mean 'S'?\n"},
        {"select[city = \"Paris\"](S)",
         "relam: error: Unknown attribute: '\"Paris\"'!\n"
         "    select[city = \"Paris\"](S)\n"
         "                  ^\n"
         "  Texts are written in single quotes: 'Paris'.\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"select[city = ‘Paris’](S)",
         "relam: error: Unknown attribute: '‘Paris’'!\n"
         "    select[city = ‘Paris’](S)\n"
         "                  ^\n"
         "  Texts are written in single quotes: 'Paris'; curly quotes (pasted from slides?) are "
         "not quotes.\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"select[city = “Paris”](S)",
         "relam: error: Unknown attribute: '“Paris”'!\n"
         "    select[city = “Paris”](S)\n"
         "                  ^\n"
         "  Texts are written in single quotes: 'Paris'; curly quotes (pasted from slides?) are "
         "not quotes.\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"select[city = 'Paris' && sid > 1](S)",
         "relam: error: Invalid condition: 'city = 'Paris' && sid > 1'!\n"
         "    select[city = 'Paris' && sid > 1](S)\n"
         "                          ^\n"
         "  '&&' does not fit at column 23: expected and, or, ')' or the end of the condition.\n"
         "  Conditions are joined with and, not &&: a > 1 and b < 2.\n"},
        {"select[city = 'Paris' || city = 'London'](S)",
         "relam: error: Invalid condition: 'city = 'Paris' || city = 'London''!\n"
         "    select[city = 'Paris' || city = 'London'](S)\n"
         "                          ^\n"
         "  '||' does not fit at column 23: expected and, or, ')' or the end of the condition.\n"
         "  Conditions are joined with or, not ||: a = 1 or a = 2.\n"},
        {"select[city === 'Paris'](S)",
         "relam: error: Invalid condition: 'city === 'Paris''!\n"
         "    select[city === 'Paris'](S)\n"
         "                ^\n"
         "  '===' does not fit at column 13: expected a comparison (= != <> < <= > >=) or is "
         "null.\n"
         "  Values are compared with a single =: city = 'Paris'.\n"},
        {"select[citty = 'Paris'](S)",
         "relam: error: Unknown attribute: 'citty'!\n"
         "    select[citty = 'Paris'](S)\n"
         "           ^\n"
         "  Did you mean 'city'?\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"select[city = 'Paris' and](S)",
         "relam: error: Invalid condition: 'city = 'Paris' and'!\n"
         "    select[city = 'Paris' and](S)\n"
         "                             ^\n"
         "  The condition ends at column 26 where an attribute, a value, not or '(' should "
         "follow.\n"
         "  A condition compares attributes and values (= != <> < <= > >=, is null), joined by "
         "and, or, not and parentheses: city = 'Paris' and not (qty < 10).\n"},
        {"select[(city = 'Paris'](S)",
         "relam: error: Invalid condition: '(city = 'Paris''!\n"
         "    select[(city = 'Paris'](S)\n"
         "           ^\n"
         "  The '(' at column 8 is not closed: a ')' should follow before the condition ends.\n"
         "  A condition compares attributes and values (= != <> < <= > >=, is null), joined by "
         "and, or, not and parentheses: city = 'Paris' and not (qty < 10).\n"},
        {"union(S, P)",
         "relam: error: The operands of union have different schemas!\n"
         "    union(S, P)\n"
         "    ^\n"
         "  The left operand of union has (sid string, name string, city string),\n"
         "  the right one has (pid string, pname string).\n"},
        {"union(project[sid](S), project[pid](SP))",
         "relam: error: The operands of union have different schemas!\n"
         "    union(project[sid](S), project[pid](SP))\n"
         "    ^\n"
         "  The left operand of union has (sid string),\n"
         "  the right one has (pid string).\n"
         "  Writing the right one as rename[pid -> sid](...) would make them agree.\n"},
        {"minus(project[sid](S), project[pid](SP))",
         "relam: error: The operands of minus have different schemas!\n"
         "    minus(project[sid](S), project[pid](SP))\n"
         "    ^\n"
         "  The left operand of minus has (sid string),\n"
         "  the right one has (pid string).\n"
         "  Writing the right one as rename[pid -> sid](...) would make them agree.\n"},
        {"cut(project[sid, name](S), project[name, sid](S))",
         "relam: error: The operands of cut have different schemas!\n"
         "    cut(project[sid, name](S), project[name, sid](S))\n"
         "    ^\n"
         "  The left operand of cut has (sid string, name string),\n"
         "  the right one has (name string, sid string).\n"
         "  Writing the right one as project[sid, name](...) would make them agree.\n"},
        {"⋊(S)",
         "relam: error: Syntax error at column 1: '⋊' takes two operands\n"
         "    ⋊(S)\n"
         "    ^\n"},
        {"projekt[name](S)",
         "relam: error: Syntax error at column 1: unknown keyword 'projekt', did you mean "
         "'project'?\n"
         "    projekt[name](S)\n"
         "    ^\n"},
        {"project[name](S",
         "relam: error: Syntax error at column 14: missing ')'\n"
         "    project[name](S\n"
         "                 ^\n"},
        {"project[name]S",
         "relam: error: Syntax error at column 14: expected '('\n"
         "    project[name]S\n"
         "                 ^\n"},
        {"join(S)",
         "relam: error: Syntax error at column 1: 'join' takes two operands\n"
         "    join(S)\n"
         "    ^\n"},
        {"rename[id -> sid](S)",
         "relam: error: Unknown attribute: 'id'!\n"
         "    rename[id -> sid](S)\n"
         "           ^\n"
         "  Did you mean 'sid'?\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"group[city count(*) -> n](S)",
         "relam: error: Missing ';' between the grouping attributes and the aggregates: 'city "
         "count(*) -> n'!\n"
         "    group[city count(*) -> n](S)\n"
         "          ^\n"},
        {"group[city; cnt(*) -> n](S)",
         "relam: error: Unknown aggregate: 'cnt'!\n"
         "    group[city; cnt(*) -> n](S)\n"
         "          ^\n"},
        {"sort[nme](S)",
         "relam: error: Unknown attribute: 'nme'!\n"
         "    sort[nme](S)\n"
         "         ^\n"
         "  Did you mean 'name'?\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"project[sid, sid](S)",
         "relam: error: Attribute listed twice: 'sid'!\n"
         "    project[sid, sid](S)\n"
         "                 ^\n"},
        {"union(S)",
         "relam: error: Syntax error at column 1: 'union' takes two operands\n"
         "    union(S)\n"
         "    ^\n"},
        {"S = ",
         "relam: error: Syntax error at column 5: no expression after '='\n"
         "    S = \n"
         "        ^\n"},
        {"select[sid > 1](SP, S)",
         "relam: error: Syntax error at column 1: 'select' takes one operand\n"
         "    select[sid > 1](SP, S)\n"
         "    ^\n"},
        {"project[](S)",
         "relam: error: The new schema isn't part of the table's schema.\n"
         "    project[](S)\n"
         "    ^\n"},
        {"select[city = Paris](S)",
         "relam: error: Unknown attribute: 'Paris'!\n"
         "    select[city = Paris](S)\n"
         "                  ^\n"
         "  If Paris is a value, write it in single quotes: 'Paris'.\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"minus(S, rename[sid -> id](S))",
         "relam: error: The operands of minus have different schemas!\n"
         "    minus(S, rename[sid -> id](S))\n"
         "    ^\n"
         "  The left operand of minus has (sid string, name string, city string),\n"
         "  the right one has (id string, name string, city string).\n"
         "  Writing the right one as rename[id -> sid](...) would make them agree.\n"},
        {"project[name](S);;project[nme](S)",
         "relam: error: Unknown attribute: 'nme'!\n"
         "    project[name](S);;project[nme](S)\n"
         "                              ^\n"
         "  Did you mean 'name'?\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"σ city = 'Paris' && sid > 1 (S)",
         "relam: error: Syntax error at column 18: expected a relation\n"
         "    σ city = 'Paris' && sid > 1 (S)\n"
         "                     ^\n"
         "  Conditions are joined with and, not &&: a > 1 and b < 2.\n"},
        {"σ sid > 1 && city = 'Paris' (S)",
         "relam: error: Syntax error at column 11: expected a relation\n"
         "    σ sid > 1 && city = 'Paris' (S)\n"
         "              ^\n"
         "  Conditions are joined with and, not &&: a > 1 and b < 2.\n"},
        {"σ_{sid > 1 && city = 'Paris'} S",
         "relam: error: Syntax error at column 12: expected '}'\n"
         "    σ_{sid > 1 && city = 'Paris'} S\n"
         "               ^\n"
         "  Conditions are joined with and, not &&: a > 1 and b < 2.\n"},
        {"σ name = 'O'Brien' (S)",
         "relam: error: Syntax error at column 18: a quote is not closed\n"
         "    σ name = 'O'Brien' (S)\n"
         "                     ^\n"
         "  A quote inside a text is written twice: 'O''Brien'.\n"},
        {"X = S\nπ name",
         "relam: error: Syntax error at line 2, column 7: the operand of 'π' is missing\n"
         "    π name\n"
         "          ^\n"},
        {"π name (S",
         "relam: error: Syntax error at column 10: expected ')'\n"
         "    π name (S\n"
         "             ^\n"},
        {"σ_{city = \"Paris\"}(S)",
         "relam: error: Unknown attribute: 'Paris'!\n"
         "    σ_{city = \"Paris\"}(S)\n"
         "    ^\n"
         "  If Paris is a value, write it in single quotes: 'Paris'.\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"S ⋈ SP ⋈ Q",
         "relam: error: There is no table named: 'Q'!\n"
         "    S ⋈ SP ⋈ Q\n"
         "             ^\n"
         "  The tables are: S, P, SP.\n"},
        {"π_{name}(S) ∪ π_{pname}(P)",
         "relam: error: The operands of union have different schemas!\n"
         "    π_{name}(S) ∪ π_{pname}(P)\n"
         "                ^\n"
         "  The left operand of union has (name string),\n"
         "  the right one has (pname string).\n"
         "  Writing the right one as rename[pname -> name](...) would make them agree.\n"},
        {"ρ_{x/sid}(S)",
         "relam: error: Invalid renaming: 'x/sid'! The slash has no agreed direction: write "
         "'sid -> x' (or 'x <- sid') to rename sid to x, or 'x -> sid' to rename x to sid.\n"
         "    ρ_{x/sid}(S)\n"
         "       ^\n"},
        {"select[city = 'Paris](S)",
         "relam: error: Syntax error at column 7: missing ']'\n"
         "    select[city = 'Paris](S)\n"
         "          ^\n"},
        {"select[city = 'Paris' and sid](S)",
         "relam: error: Invalid condition: 'city = 'Paris' and sid'!\n"
         "    select[city = 'Paris' and sid](S)\n"
         "                                 ^\n"
         "  The condition ends at column 30 where a comparison (= != <> < <= > >=) or is null "
         "should follow.\n"
         "  A condition compares attributes and values (= != <> < <= > >=, is null), joined by "
         "and, or, not and parentheses: city = 'Paris' and not (qty < 10).\n"},
        // A value that does not read: the token that does not fit, and what should stand there.
        {"select[lower(name, 1) = 'x'](S)",
         "relam: error: Invalid condition: 'lower(name, 1) = 'x''!\n"
         "    select[lower(name, 1) = 'x'](S)\n"
         "                       ^\n"
         "  '1' does not fit at column 20: expected lower(x).\n"
         "  A condition compares attributes and values (= != <> < <= > >=, is null), joined by "
         "and, or, not and parentheses: city = 'Paris' and not (qty < 10).\n"},
        {"select[sid between 1 or 2](S)",
         "relam: error: Invalid condition: 'sid between 1 or 2'!\n"
         "    select[sid between 1 or 2](S)\n"
         "                         ^\n"
         "  'or' does not fit at column 22: expected and.\n"
         "  A condition compares attributes and values (= != <> < <= > >=, is null), joined by "
         "and, or, not and parentheses: city = 'Paris' and not (qty < 10).\n"},
        {"select[sid in (1, 2](S)",
         "relam: error: Invalid condition: 'sid in (1, 2'!\n"
         "    select[sid in (1, 2](S)\n"
         "                       ^\n"
         "  The condition ends at column 20 where ',' or ')' should follow.\n"
         "  A condition compares attributes and values (= != <> < <= > >=, is null), joined by "
         "and, or, not and parentheses: city = 'Paris' and not (qty < 10).\n"},
        {"select[sid = 1 and nme || '!' = 'x'](S)",
         "relam: error: Unknown attribute: 'nme'!\n"
         "    select[sid = 1 and nme || '!' = 'x'](S)\n"
         "                       ^\n"
         "  Did you mean 'name'?\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"select[city is nul](S)",
         "relam: error: Invalid condition: 'city is nul'!\n"
         "    select[city is nul](S)\n"
         "                   ^\n"
         "  'nul' does not fit at column 16: expected null.\n"
         "  A condition compares attributes and values (= != <> < <= > >=, is null), joined by "
         "and, or, not and parentheses: city = 'Paris' and not (qty < 10).\n"},
        {"X = select[city = 'Paris'](S)\nproject[nme](X)",
         "relam: error: Unknown attribute: 'nme'!\n"
         "    project[nme](X)\n"
         "            ^\n"
         "  Did you mean 'name'?\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"σ_{city = ‘Paris’}(S)",
         "relam: error: Syntax error at column 11: expected a name\n"
         "    σ_{city = ‘Paris’}(S)\n"
         "              ^\n"
         "  Curly quotes (pasted from slides?) are not quotes: type 'Paris'.\n"},
        {"project[name](S) union project[name](P)",
         "relam: error: Unknown attribute: 'name'!\n"
         "    project[name](S) union project[name](P)\n"
         "                                   ^\n"
         "  Did you mean 'pname'?\n"
         "  The operand's attributes are: pid, pname.\n"},
        {"divide(S, P)",
         "relam: error: The operands of divide have different schemas!\n"
         "    divide(S, P)\n"
         "    ^\n"
         "  The left operand of divide has (sid string, name string, city string),\n"
         "  the right one has (pid string, pname string).\n"},
        {"S ⋈ SP ⋈ P ⋈ Supplier",
         "relam: error: There is no table named: 'Supplier'!\n"
         "    S ⋈ SP ⋈ P ⋈ Supplier\n"
         "                 ^\n"
         "  The tables are: S, P, SP.\n"},
        {"sort[name des](S)",
         "relam: error: Unknown attribute: 'name des'!\n"
         "    sort[name des](S)\n"
         "         ^\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"group[city; count(sid) as n](S)",
         "relam: error: Invalid aggregate, expected 'aggregate(attribute) -> name': 'count(sid) as "
         "n'!\n"
         "    group[city; count(sid) as n](S)\n"
         "          ^\n"},
        {"rename[sid -> id, sid -> no](S)",
         "relam: error: Attribute renamed twice: 'sid'!\n"
         "    rename[sid -> id, sid -> no](S)\n"
         "                      ^\n"},
    };
    // Each program gets a fresh Invocation and fresh streams through reportOf, so one case's
    // output cannot leak into the next, and a failing case prints its program.
    for (const Case& c : cases) EXPECT_EQ(reportOf(c.program), c.report) << c.program;
}

}  // namespace
}  // namespace relam::cli

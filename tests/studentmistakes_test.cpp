#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/commandline.h"
#include "cli/workbench.h"
#include "scratchfolder.h"

namespace relam::cli {
namespace {

// The mistakes students make at the workbench, each with the report it gets: what went wrong
// and what to do about it, over the tables S(sid, name, city), P(pid, pname), SP(sid, pid, qty).
class StudentMistakesTest : public ::testing::Test, protected test::ScratchFolder {
  protected:
    void SetUp() override {
        makeFolder("mistakes_");
        writeFile(path("S.csv"), "sid,name,city\n1,Jones,Paris\n2,Smith,London\n");
        writeFile(path("P.csv"), "pid,pname\n7,bolt\n");
        writeFile(path("SP.csv"), "sid,pid,qty\n1,7,100\n");
    }
    void TearDown() override { removeFolder(); }

    // The standard error of `relam -e program S.csv P.csv SP.csv`.
    std::string reportOf(const std::string& program) {
        Invocation invocation;
        invocation.form = Form::Expression;
        invocation.input = program;
        invocation.files = {path("S.csv"), path("P.csv"), path("SP.csv")};
        std::ostringstream out, err;
        EXPECT_EQ(runWorkbench(invocation, nullptr, out, err), 1) << program;
        EXPECT_EQ(out.str(), "") << program;
        return err.str();
    }
};

TEST_F(StudentMistakesTest, EachMistakeGetsAReportThatSaysWhatToDo) {
    struct Case {
        const char* program;
        const char* report;
    };
    const Case cases[] = {
        {"project[nme](S)",
         "relam: error: Unknown attribute: 'nme'!\n"
         "  Did you mean 'name'?\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"project[Name](S)",
         "relam: error: Unknown attribute: 'Name'!\n"
         "  Did you mean 'name'?\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"project[name](Supliers)",
         "relam: error: There is no table named: 'Supliers'!\n"
         "  The tables are: S, P, SP.\n"},
        {"project[name](s)",
         "relam: error: There is no table named: 's'!\n"
         "  Did you mean 'S'?\n"},
        {"select[city = \"Paris\"](S)",
         "relam: error: Unknown attribute: '\"Paris\"'!\n"
         "  Texts are written in single quotes: 'Paris'.\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"select[city = ‘Paris’](S)",
         "relam: error: Unknown attribute: '‘Paris’'!\n"
         "  Texts are written in single quotes: 'Paris'; curly quotes (pasted from slides?) are "
         "not quotes.\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"select[city = “Paris”](S)",
         "relam: error: Unknown attribute: '“Paris”'!\n"
         "  Texts are written in single quotes: 'Paris'; curly quotes (pasted from slides?) are "
         "not quotes.\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"select[city = 'Paris' && sid > 1](S)",
         "relam: error: Invalid condition: 'city = 'Paris' && sid > 1'!\n"
         "  Conditions are joined with and, not &&: a > 1 and b < 2.\n"},
        {"select[city = 'Paris' || city = 'London'](S)",
         "relam: error: Invalid condition: 'city = 'Paris' || city = 'London''!\n"
         "  Conditions are joined with or, not ||: a = 1 or a = 2.\n"},
        {"select[city == 'Paris'](S)",
         "relam: error: Invalid condition: 'city == 'Paris''!\n"
         "  Values are compared with a single =: city = 'Paris'.\n"},
        {"select[citty = 'Paris'](S)",
         "relam: error: Unknown attribute: 'citty'!\n"
         "  Did you mean 'city'?\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"select[city = 'Paris' and](S)",
         "relam: error: Invalid condition: 'city = 'Paris' and'!\n"
         "  A condition compares attributes and values (= != <> < <= > >=, is null), joined by "
         "and, or, not and parentheses: city = 'Paris' and not (qty < 10).\n"},
        {"select[(city = 'Paris'](S)",
         "relam: error: Invalid condition: '(city = 'Paris''!\n"
         "  A condition compares attributes and values (= != <> < <= > >=, is null), joined by "
         "and, or, not and parentheses: city = 'Paris' and not (qty < 10).\n"},
        {"union(S, P)",
         "relam: error: The operands of union have different schemas!\n"
         "  The left operand of union has (sid string, name string, city string),\n"
         "  the right one has (pid string, pname string).\n"},
        {"union(project[sid](S), project[pid](SP))",
         "relam: error: The operands of union have different schemas!\n"
         "  The left operand of union has (sid string),\n"
         "  the right one has (pid string).\n"
         "  Writing the right one as rename[pid -> sid](...) would make them agree.\n"},
        {"minus(project[sid](S), project[pid](SP))",
         "relam: error: The operands of minus have different schemas!\n"
         "  The left operand of minus has (sid string),\n"
         "  the right one has (pid string).\n"
         "  Writing the right one as rename[pid -> sid](...) would make them agree.\n"},
        {"cut(project[sid, name](S), project[name, sid](S))",
         "relam: error: The operands of cut have different schemas!\n"
         "  The left operand of cut has (sid string, name string),\n"
         "  the right one has (name string, sid string).\n"
         "  Writing the right one as project[sid, name](...) would make them agree.\n"},
        {"⋊(S)", "relam: error: Syntax error at column 1: '⋊' takes two operands\n"},
        {"projekt[name](S)",
         "relam: error: Syntax error at column 1: unknown keyword 'projekt', did you mean "
         "'project'?\n"},
        {"project[name](S", "relam: error: Syntax error at column 14: missing ')'\n"},
        {"project[name]S", "relam: error: Syntax error at column 14: expected '('\n"},
        {"join(S)", "relam: error: Syntax error at column 1: 'join' takes two operands\n"},
        {"rename[id -> sid](S)",
         "relam: error: Unknown attribute: 'id'!\n"
         "  Did you mean 'sid'?\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"group[city count(*) -> n](S)",
         "relam: error: Missing ';' between the grouping attributes and the aggregates: 'city "
         "count(*) -> n'!\n"},
        {"group[city; cnt(*) -> n](S)", "relam: error: Unknown aggregate: 'cnt'!\n"},
        {"sort[nme](S)",
         "relam: error: Unknown attribute: 'nme'!\n"
         "  Did you mean 'name'?\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"project[sid, sid](S)", "relam: error: Attribute listed twice: 'sid'!\n"},
        {"union(S)", "relam: error: Syntax error at column 1: 'union' takes two operands\n"},
        {"S = ", "relam: error: Syntax error at column 5: no expression after '='\n"},
        {"select[sid > 1](SP, S)",
         "relam: error: Syntax error at column 1: 'select' takes one operand\n"},
        {"project[](S)", "relam: error: The new schema isn't part of the table's schema.\n"},
        {"select[city = Paris](S)",
         "relam: error: Unknown attribute: 'Paris'!\n"
         "  The operand's attributes are: sid, name, city.\n"},
        {"minus(S, rename[sid -> id](S))",
         "relam: error: The operands of minus have different schemas!\n"
         "  The left operand of minus has (sid string, name string, city string),\n"
         "  the right one has (id string, name string, city string).\n"
         "  Writing the right one as rename[id -> sid](...) would make them agree.\n"},
        {"project[name](S);;project[nme](S)",
         "relam: error: Unknown attribute: 'nme'!\n"
         "  Did you mean 'name'?\n"
         "  The operand's attributes are: sid, name, city.\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(reportOf(c.program), c.report) << c.program;
}

}  // namespace
}  // namespace relam::cli

/*
 * Drives runShell with a ShellHost and a LineReader. The shell reads lines and splits them into
 * statements and dot commands. Statements go to the host with the line and column where they
 * start, commands run in the shell or through the host, and each failure is written as one line on
 * the error stream. RecordingHost logs every call so a test can compare the exact sequence, and
 * runScript feeds a string as piped or terminal input and gathers calls, both streams, the status
 * and the input left unread. ScriptedTerminal adds interrupts and records which prompt each read
 * used.
 */
#include "cli/shell.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "exception.h"

namespace relam::cli {
namespace {

// A host that records every call as a line of text. A statement that starts with "bad", the
// schema of "nope" and the file "missing.csv" fail; an expression writes "= TEXT".
class RecordingHost : public ShellHost {
  public:
    // Calls in the order the shell made them, including ones that then threw.
    std::vector<std::string> calls;

    void evaluate(const std::string& statement, int line, int column, std::ostream& out) override {
        calls.push_back("evaluate " + std::to_string(line) + ":" + std::to_string(column) + " " +
                        statement);
        // rfind with position 0 is a prefix test: "bad one" fails, while "S" after it does not.
        if (statement.rfind("bad", 0) == 0) {
            throw Exception("Host", "void evaluate()", "Bad statement: '" + statement + "'!");
        }
        out << "= " << statement << "\n";
    }
    void listTables(std::ostream& out) override {
        calls.push_back("listTables");
        out << "R(a int) 2 rows\n";
    }
    void showSchema(const std::string& name, std::ostream& out) override {
        calls.push_back("showSchema " + name);
        if (name == "nope") throw Exception("Host", "void showSchema()", "No table!");
        out << name << "(a int)\n";
    }
    void load(const std::string& file) override {
        calls.push_back("load " + file);
        if (file == "missing.csv") throw Exception("Host", "void load()", "Can't open file!");
    }
    void setFormat(OutputFormat format) override {
        calls.push_back("setFormat " + std::string(outputFormatName(format)));
    }
    void setTrace(bool on) override { calls.push_back(on ? "setTrace on" : "setTrace off"); }
    void switchBags(bool on, std::ostream&) override {
        calls.push_back(on ? "switchBags on" : "switchBags off");
    }
    void drop(const std::string& name, std::ostream& out) override {
        calls.push_back("drop " + name);
        out << "dropped " << name << "\n";
    }
    void reload(const std::string& file, std::ostream&) override {
        calls.push_back("reload " + file);
    }
    std::vector<std::string> completionWords() override { return {"select", "R"}; }
};

// The shell's report of a failure: for a person, one line with the reason.
std::string report(const std::string&, const std::string&, const std::string& reason) {
    // The source and function are ignored, so expected reports compare by reason alone, e.g. "No
    // table!" gives "relam: error: No table!\n".
    return "relam: error: " + reason + "\n";
}

// Passed to report for command misuse, where only the reason counts.
const char kCommand[] = "void Shell::runCommand(const std::string&)";

struct ShellRun {
    std::vector<std::string> calls;
    std::string out;
    std::string err;
    int status;
    // Input the shell never read, which shows where reading stopped.
    std::string unread;
};

// Runs the shell over `script` as piped input, or typed at a terminal when `interactive`.
ShellRun runScript(const std::string& script, bool interactive = false) {
    RecordingHost host;
    std::istringstream in(script);
    std::ostringstream out, err;
    // Giving out as the prompt stream puts the prompts in out among the answers; nullptr means no
    // prompts, as for piped input.
    StreamLineReader input(in, interactive ? &out : nullptr);
    ShellRun run;
    run.status = runShell(host, input, out, err);
    run.calls = host.calls;
    run.out = out.str();
    run.err = err.str();
    std::ostringstream rest;
    // Streaming the buffer copies whatever characters the shell left unread.
    rest << in.rdbuf();
    run.unread = rest.str();
    return run;
}

TEST(ShellTest, HandsEachStatementToTheHostWithItsPlace) {
    // "project[a](x)" starts at 4:7 because "  S); " fills columns 1 to 6. The comment line and
    // blank line make no call, and a trailing ";" ends "x" without joining it. Statement text
    // keeps its inner newline and indentation.
    ShellRun run = runScript("R\n-- a comment\nx = union(R,\n  S); project[a](x)\n\nx;\n");
    EXPECT_EQ(run.calls,
              (std::vector<std::string>{"evaluate 1:1 R", "evaluate 3:1 x = union(R,\n  S)",
                                        "evaluate 4:7 project[a](x)", "evaluate 6:1 x"}));
    EXPECT_EQ(run.out, "= R\n= x = union(R,\n  S)\n= project[a](x)\n= x\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

struct CommandCase {
    const char* line;
    std::vector<std::string> calls;
    std::string out;
    // The reason of the report on standard error, or empty when the command succeeds.
    std::string reason;
};

TEST(ShellTest, RunsCommandsAndReportsTheirMisuse) {
    // Arguments are trimmed and a trailing ";" is dropped, while quotes keep inner spaces and
    // semicolons. Command names must match in case and end at whitespace, so ".tablesR" is
    // unknown.
    static const CommandCase cases[] = {
        {".tables", {"listTables"}, "R(a int) 2 rows\n", ""},
        {"  .tables ;  ", {"listTables"}, "R(a int) 2 rows\n", ""},
        {".schema R", {"showSchema R"}, "R(a int)\n", ""},
        {".schema  Big Table ;", {"showSchema Big Table"}, "Big Table(a int)\n", ""},
        {".load data.csv", {"load data.csv"}, "", ""},
        {".load ' my;file.csv '", {"load  my;file.csv "}, "", ""},
        {".format csv", {"setFormat csv"}, "", ""},
        {".format relam;", {"setFormat relam"}, "", ""},
        {".trace on", {"setTrace on"}, "", ""},
        {".trace\toff", {"setTrace off"}, "", ""},
        {".bags on", {"switchBags on"}, "", ""},
        {".bags off;", {"switchBags off"}, "", ""},
        {".tables R", {}, "", "The command .tables takes no argument, but was given 'R'!"},
        {".schema", {}, "", "The command .schema needs an argument: .schema NAME!"},
        {".load ;", {}, "", "The command .load needs an argument: .load FILE!"},
        {".format",
         {},
         "",
         "The command .format needs an argument: .format table|csv|tsv|relam|markdown|latex!"},
        {".trace yes", {}, "", "The command .trace takes on or off, not 'yes'!"},
        {".bags", {}, "", "The command .bags needs an argument: .bags on|off!"},
        {".bags all", {}, "", "The command .bags takes on or off, not 'all'!"},
        {".Tables", {}, "", "Unknown command: '.Tables'! .help lists the commands."},
        {".", {}, "", "Unknown command: '.'! .help lists the commands."},
        {".tablesR", {}, "", "Unknown command: '.tablesR'! .help lists the commands."},
    };
    for (const CommandCase& c : cases) {
        // The statement after the command shows that the shell goes on either way.
        ShellRun run = runScript(std::string(c.line) + "\nR\n");
        std::vector<std::string> calls = c.calls;
        calls.push_back("evaluate 2:1 R");
        EXPECT_EQ(run.calls, calls) << c.line;
        EXPECT_EQ(run.out, c.out + "= R\n") << c.line;
        EXPECT_EQ(run.err, c.reason.empty() ? "" : report("Shell", kCommand, c.reason)) << c.line;
        // Misuse writes one report and sets status 1 on piped input, but never stops the next
        // statement.
        EXPECT_EQ(run.status, c.reason.empty() ? 0 : 1) << c.line;
    }
}

TEST(ShellTest, AnUnknownFormatIsReportedByItsOwnName) {
    ShellRun run = runScript(".format xml\n");
    // The host is never called: the shell rejects the unknown format name itself.
    EXPECT_EQ(run.calls, std::vector<std::string>{});
    EXPECT_EQ(run.err,
              "relam: error: Unknown output format 'xml': the formats are table, csv, tsv, relam, "
              "markdown, latex!\n");
    EXPECT_EQ(run.status, 1);
}

TEST(ShellTest, HostFailuresAreReportedInOrderAndTheShellGoesOn) {
    RecordingHost host;
    std::istringstream in("R\nbad one; S\n.schema nope\n.load missing.csv\nT\n");
    // One stream for both outputs, so the check shows the order of answers and error reports.
    std::stringstream both;  // standard output and error on one terminal
    StreamLineReader input(in);
    EXPECT_EQ(runShell(host, input, both, both), 1);
    // "bad one; S" holds two statements: S starts at column 10 after "bad one; ", and the first
    // one's failure does not stop it.
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"evaluate 1:1 R", "evaluate 2:1 bad one", "evaluate 2:10 S",
                                        "showSchema nope", "load missing.csv", "evaluate 5:1 T"}));
    EXPECT_EQ(both.str(), "= R\n" + report("Host", "void evaluate()", "Bad statement: 'bad one'!") +
                              "= S\n" + report("Host", "void showSchema()", "No table!") +
                              report("Host", "void load()", "Can't open file!") + "= T\n");
}

TEST(ShellTest, QuitStopsReadingAndKeepsTheStatus) {
    // .quit ends reading at once, so S and .tables stay in the stream and the status stays 0.
    ShellRun run = runScript("R\n.quit\nS\n.tables\n");
    EXPECT_EQ(run.calls, std::vector<std::string>{"evaluate 1:1 R"});
    EXPECT_EQ(run.unread, "S\n.tables\n");
    EXPECT_EQ(run.status, 0);

    run = runScript("bad\n.quit;\nS\n");
    EXPECT_EQ(run.calls, std::vector<std::string>{"evaluate 1:1 bad"});
    // The failure before .quit still sets status 1; .quit does not clear it.
    EXPECT_EQ(run.status, 1);
}

TEST(ShellTest, EndOfInputEndsTheShellAndReportsAnOpenStatement) {
    ShellRun run = runScript("");
    EXPECT_EQ(run.calls, std::vector<std::string>{});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.status, 0);

    run = runScript("R\nunion(S,\n  T");
    EXPECT_EQ(run.calls, std::vector<std::string>{"evaluate 1:1 R"});
    EXPECT_EQ(run.err, report("StatementReader", "void StatementReader::feed(std::string_view)",
                              "The '(' opened at line 2, column 6 is not closed at the end of the "
                              "input!"));
    EXPECT_EQ(run.status, 1);
}

TEST(ShellTest, AtATerminalPromptsPerStatementAndFailuresDoNotSetTheStatus) {
    // At a terminal each new statement gets "relam> " and each continuation "  (...> " while the
    // '(' is open, blank line included. The failing "bad" is reported but leaves status 0, and end
    // of input is answered with a newline after the last prompt.
    ShellRun run = runScript("R\nunion(S,\n\nT)\nbad\n", true);
    EXPECT_EQ(run.out,
              "relam> = R\n"
              "relam>   (...>   (...> = union(S,\n\nT)\n"
              "relam> relam> \n");
    EXPECT_EQ(run.err, report("Host", "void evaluate()", "Bad statement: 'bad'!"));
    EXPECT_EQ(run.status, 0);
}

// A terminal that hands out scripted lines, "^C" standing for an interrupt (which is not a line
// of the input), and records the prompt each one was asked with.
class ScriptedTerminal : public LineReader {
  public:
    explicit ScriptedTerminal(std::vector<std::string> lines) : lines(std::move(lines)) {}

    // Each read records its prompt and clears the interrupt flag. "^C" returns an empty string
    // with the flag set, and past the last line it returns nullopt.
    std::optional<std::string> read(Prompt prompt) override {
        prompts.push_back(prompt == Prompt::Statement ? "statement" : "continuation");
        interrupted = false;
        if (next == lines.size()) return std::nullopt;
        const std::string& line = lines[next++];
        interrupted = line == "^C";
        return interrupted ? std::string() : line;
    }
    bool isInteractive() const override { return true; }
    bool wasInterrupted() const override { return interrupted; }

    std::vector<std::string> prompts;

  private:
    std::vector<std::string> lines;
    std::size_t next = 0;
    bool interrupted = false;
};

TEST(ShellTest, AnInterruptDropsTheStatementBeingTyped) {
    RecordingHost host;
    ScriptedTerminal terminal({"union(R,\n", "^C", "S\n", "select[b = 'x\n", "^C", "\n", "T\n"});
    std::ostringstream out, err;
    EXPECT_EQ(runShell(host, terminal, out, err), 0);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"evaluate 2:1 S", "evaluate 5:1 T"}));
    EXPECT_EQ(terminal.prompts,
              (std::vector<std::string>{"statement", "continuation", "statement", "statement",
                                        "continuation", "statement", "statement", "statement"}));
    EXPECT_EQ(err.str(), "");
}

TEST(ShellTest, HelpNamesEveryCommand) {
    ShellRun run = runScript(".help\n");
    EXPECT_EQ(run.err, "");
    for (const char* usage :
         {".tables", ".schema NAME", ".load FILE", ".format table|csv|tsv|relam|markdown|latex",
          ".trace on|off", ".help", ".quit", ".drop NAME", ".reload [FILE]", ".echo on|off"}) {
        // Each usage must start an indented help line and be followed by a space before its
        // description.
        EXPECT_NE(run.out.find("\n  " + std::string(usage) + " "), std::string::npos) << usage;
    }
    // Every operator of the command table, with its aliases and an example.
    for (const char* line : {"\n  project π\n      project[name, city](S)\n",
                             "\n  group γ\n      group[city; count(*) -> n](S)\n",
                             "\n  join ⋈\n      join(S, SP)\n"}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line;
    }
}

TEST(ShellTest, DropReloadAndEchoReachTheHost) {
    struct Case {
        const char* script;
        std::vector<std::string> calls;
        std::string out;
        std::string err;
    };
    // .drop writes what the host writes; .reload with no argument reaches the host with an empty
    // name. With .echo on, piped statements are written after "relam> " with ";" appended and
    // continuation lines after "  ...> ", before each answer.
    const Case cases[] = {
        {".drop P\n", {"drop P"}, "dropped P\n", ""},
        {".drop\n", {}, "", "relam: error: The command .drop needs an argument: .drop NAME!\n"},
        // The argument of .reload may be left out: every file is read again.
        {".reload\n.reload data.csv\n", {"reload ", "reload data.csv"}, "", ""},
        {".echo maybe\n",
         {},
         "",
         "relam: error: The command .echo takes on or off, not 'maybe'!\n"},
        // Each statement after the prompts, then its answer; an assignment has none.
        {".echo on\nA = R;\nunion(S,\n T)\n.echo off\nR\n",
         {"evaluate 2:1 A = R", "evaluate 3:1 union(S,\n T)", "evaluate 6:1 R"},
         "relam> A = R;\n= A = R\nrelam> union(S,\n  ...>  T);\n= union(S,\n T)\n= R\n",
         ""},
    };
    for (const Case& c : cases) {
        ShellRun run = runScript(c.script);
        EXPECT_EQ(run.calls, c.calls) << c.script;
        EXPECT_EQ(run.out, c.out) << c.script;
        EXPECT_EQ(run.err, c.err) << c.script;
    }
}

TEST(ShellTest, TheContinuationPromptShowsWhatIsOpen) {
    // The continuation prompt lists what is open, innermost last. After "select['a" it is "
    // ['...> ", after "b'](R" it is "  (...> ", and after "project[" it is "  [...> ".
    ShellRun run = runScript("select['a\nb'](R\n)\nproject[\nx](R)\n", true);
    EXPECT_EQ(run.out,
              "relam>   ['...>   (...> = select['a\nb'](R\n)\n"
              "relam>   [...> = project[\nx](R)\nrelam> \n");
}

}  // namespace
}  // namespace relam::cli

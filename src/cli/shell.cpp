/*
 * Runs the shell's read loop: pieces of input from the LineReader go into a StatementReader, and
 * each item it queues is dispatched by kind. Statements go to the host (echoed first when `echo`
 * is on), dot-commands are looked up in a static table and run through member pointers, and faults
 * become reports. Any failure is written to `err` after flushing `out` and sets `failed`, which
 * decides the exit status. The help text is built from the same command table, so it lists every
 * command the shell accepts.
 */
#include "cli/shell.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/failurereport.h"
#include "cli/statementreader.h"
#include "errors.h"
#include "relam/expression/commandexamples.h"
#include "relam/files/displaytext.h"
#include "relam/files/outputformat.h"
#include "relam/operators/parameterlist.h"

namespace relam::cli {

namespace {

class Shell;

// One dot-command: its name, the argument it takes (none when empty), what it does, and the
// member that runs it.
struct Command {
    std::string_view name;
    // Empty means the command takes no argument, a leading '[' means it is optional (".reload
    // [FILE]"), and anything else means it is required; the same text is shown by usage() and the
    // help.
    std::string argument;
    std::string_view summary;
    // Called only after runCommand has checked the argument against `argument`.
    void (Shell::*run)(const std::string& argument);
};

class Shell {
  public:
    Shell(ShellHost& host, LineReader& input, std::ostream& out, std::ostream& err, bool echo)
        : host(host), input(input), out(out), err(err), echo(echo) {}

    int run();

    void tables(const std::string&) { host.listTables(out); }
    void schema(const std::string& name) { host.showSchema(name, out); }
    void load(const std::string& file) { host.load(file); }
    void format(const std::string& name) { host.setFormat(outputFormatNamed(name)); }
    void trace(const std::string& setting);
    void bags(const std::string& setting);
    void echoing(const std::string& setting);
    void drop(const std::string& name) { host.drop(name, out); }
    void reload(const std::string& file) { host.reload(file, out); }
    void help(const std::string&) { writeShellHelp(out); }
    void quit(const std::string&) { quitting = true; }

  private:
    void runItem(const InputItem& item);
    void writeEcho(const std::string& statement);
    void runCommand(const std::string& line);
    void report(const Exception& e);

    ShellHost& host;
    LineReader& input;
    std::ostream& out;
    std::ostream& err;
    bool echo;
    bool failed = false;
    bool quitting = false;
};

// Built once, on the first call; its order is the order the help lists the commands in.
const std::vector<Command>& commands() {
    static const std::vector<Command> kCommands = {
        {".bags", "on|off", "tables as bags: rows keep their repeats, as in SQL (off: sets)",
         &Shell::bags},
        {".drop", "NAME", "forget the table NAME (an assignment's: the table it hid is back)",
         &Shell::drop},
        {".echo", "on|off", "show each statement before its answer", &Shell::echoing},
        {".format", outputFormatNames("|", "|"), "show results in this format", &Shell::format},
        {".help", "", "show this help", &Shell::help},
        {".load", "FILE", "load the tables of FILE (a relam input file, or a .csv file)",
         &Shell::load},
        {".quit", "", "leave the shell (so does the end of the input)", &Shell::quit},
        {".reload", "[FILE]", "read FILE (or every file loaded) again, replacing its tables",
         &Shell::reload},
        {".schema", "NAME", "show the schema of the table NAME", &Shell::schema},
        {".tables", "", "list the tables with their schemas and row counts", &Shell::tables},
        {".trace", "on|off", "show every operator's result on standard error", &Shell::trace},
    };
    return kCommands;
}

// Linear search by exact, case-sensitive name; null when no command matches.
const Command* findCommand(std::string_view name) {
    for (const Command& command : commands()) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

// For example ".load FILE", or ".help" alone when the command takes no argument.
std::string usage(const Command& command) {
    std::string text(command.name);
    if (!command.argument.empty()) text += " " + std::string(command.argument);
    return text;
}

// The argument of a command line: the rest of the line after the name, without blanks around
// it or a final `;` (typed out of habit); quotes around it are dropped, so that '...' can keep
// blanks or a `;` at either end.
std::string argumentOf(std::string_view rest) {
    rest = trimBlanks(rest);
    // Only one trailing `;` is dropped, and a lone "'" is kept because it needs two quotes to
    // strip: "  'a; ' ; " becomes "'a; ' ;", then "'a; '", then "a; ".
    if (!rest.empty() && rest.back() == ';') rest = trimBlanks(rest.substr(0, rest.size() - 1));
    if (rest.size() >= 2 && rest.front() == '\'' && rest.back() == '\'') {
        rest = rest.substr(1, rest.size() - 2);
    }
    return std::string(rest);
}

int Shell::run() {
    StatementReader reader;
    // Asked again at each completion, so it sees the host's current tables alongside the command
    // names.
    input.setCompletions([this] {
        std::vector<std::string> words = host.completionWords();
        for (const Command& command : commands()) words.emplace_back(command.name);
        return words;
    });
    while (!quitting) {
        // Before each read, the reader says what is left open; an open statement gets the
        // continuation prompt.
        input.setOpen(reader.openings());
        std::optional<std::string> piece =
            input.read(reader.isOpen() ? Prompt::Continuation : Prompt::Statement);
        // An interrupt drops the half-typed statement, and whatever was read with it is not fed.
        if (input.wasInterrupted()) {
            reader.discard();
        } else if (piece) {
            reader.feed(*piece);
        } else {
            // At the end of the input, a last line without LF is completed, or a statement left
            // open is queued as a fault.
            reader.finish();
            // Leaves the terminal's cursor on a line of its own after the last prompt.
            if (input.isInteractive()) out << '\n';
        }
        // Drains what the last piece completed; after `.quit`, any items still queued are not run.
        while (!quitting) {
            std::optional<InputItem> item = reader.next();
            if (!item) break;
            runItem(*item);
        }
        out.flush();
        if (!piece) break;
    }
    // An interactive session always exits 0, since failures there were already shown to the person
    // typing.
    return failed && !input.isInteractive() ? 1 : 0;
}

void Shell::runItem(const InputItem& item) {
    // Every Exception from a statement, a command or a fault is reported here, so one failure
    // never stops the loop.
    try {
        switch (item.kind) {
            case InputItem::Kind::Statement:
                if (echo) writeEcho(item.text);
                host.evaluate(item.text, item.line, item.column, out);
                break;
            case InputItem::Kind::Command:
                runCommand(item.text);
                break;
            case InputItem::Kind::Fault:
                report(faultReport(item));
                break;
        }
    } catch (const Exception& e) {
        report(e);
    }
}

// The statement as a transcript shows it: after the prompts, each line in its safe display
// form, ended by `;`.
void Shell::writeEcho(const std::string& statement) {
    // For "R\n  join S" this writes the statement prompt and "R", a line end, the continuation
    // prompt and "  join S", then ";".
    std::string text = kStatementPrompt;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = statement.find('\n', start);
        appendDisplayText(text, std::string_view(statement).substr(
                                    start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        text += "\n";
        text += kContinuationPrompt;
        start = end + 1;
    }
    out << text << ";\n";
}

void Shell::runCommand(const std::string& line) {
    std::string_view text = line;
    std::size_t end = 0;
    while (end < text.size() && !isBlank(text[end]) && text[end] != ';') ++end;
    const std::string_view name = text.substr(0, end);
    const Command* command = findCommand(name);
    if (command == nullptr) throw errors::unknownShellCommand(std::string(name));
    const std::string argument = argumentOf(text.substr(end));
    if (command->argument.empty() && !argument.empty())
        throw errors::commandTakesNoArgument(std::string(command->name), argument);
    // Only an argument text starting with '[' marks an optional argument, so such a command may
    // run with an empty string.
    const bool optional = !command->argument.empty() && command->argument.front() == '[';
    if (!command->argument.empty() && !optional && argument.empty())
        throw errors::commandNeedsArgument(std::string(command->name), usage(*command));
    (this->*command->run)(argument);
}

void Shell::echoing(const std::string& setting) {
    // Only "on" or "off", exactly as written, is accepted; anything else raises before the setting
    // changes.
    if (setting != "on" && setting != "off") throw errors::badSetting(".echo", setting);
    echo = setting == "on";
}

void Shell::trace(const std::string& setting) {
    // Same check as the other settings, but it raises its own trace error.
    if (setting != "on" && setting != "off") throw errors::badTraceSetting(setting);
    host.setTrace(setting == "on");
}

void Shell::bags(const std::string& setting) {
    if (setting != "on" && setting != "off") throw errors::badSetting(".bags", setting);
    host.switchBags(setting == "on", out);
}

void Shell::report(const Exception& e) {
    // Makes run() return 1 when the input is not interactive.
    failed = true;
    // What the statements before it wrote comes first, even where both streams are one.
    out.flush();
    writeReport(err, e, ReportStyle::Person);
}

}  // namespace

int runShell(ShellHost& host, LineReader& input, std::ostream& out, std::ostream& err, bool echo) {
    // A fresh Shell for each call: echo, failure and quit state are never carried over between
    // calls.
    return Shell(host, input, out, err, echo).run();
}

void writeShellHelp(std::ostream& out) {
    out << "Statements end at ';' or at the end of a line where no quoted text, bracket or\n"
           "parenthesis is left open; '--' starts a comment. An assignment (Name = expression)\n"
           "keeps its table for the statements after it; an expression shows its result.\n"
           "Commands, each on a line of its own:\n";
    // Each usage is padded to the longest one plus four columns, so the summaries line up: with a
    // longest usage of 15 characters, every "  usage" becomes 19 characters wide.
    std::size_t width = 0;
    for (const Command& command : commands()) width = std::max(width, usage(command).size());
    for (const Command& command : commands()) {
        std::string line = "  " + usage(command);
        line.resize(width + 4, ' ');
        out << line << command.summary << '\n';
    }
    out << "Operators, each with an example over S(sid, name, city), P(pid, pname) and\n"
           "SP(sid, pid, qty):\n";
    // Each operator gets one line with its keyword and aliases, and its example below it, indented
    // six spaces.
    for (const OperatorExample& entry : operatorExamples()) {
        std::string line = "  " + entry.keyword;
        for (const std::string& alias : entry.aliases) line += " " + alias;
        out << line << '\n' << "      " << entry.example << '\n';
    }
}

}  // namespace relam::cli

/*
 * Tests parseCommandLine, which turns an argument vector into a std::variant holding either an
 * Invocation or a UsageError, and tests writeHelp. The helpers parsed and problemOf unpack the
 * variant and record a non-fatal failure when the other alternative comes back. They then return a
 * default Invocation or an empty string so the remaining expectations still run. The tests pin how
 * the first argument picks the file form, how "--" is handled, which Invocation field each option
 * sets, the exact text of each refused command line, the --check forms, and the start of the help
 * text.
 */
#include "cli/commandline.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace relam::cli {
namespace {

using Arguments = std::vector<std::string>;

// std::get_if yields nullptr when the variant holds a UsageError; its problem text is then shown
// in the failure message.
Invocation parsed(const Arguments& arguments) {
    auto result = parseCommandLine(arguments);
    const Invocation* invocation = std::get_if<Invocation>(&result);
    if (invocation == nullptr) {
        ADD_FAILURE() << "usage error: " << std::get<UsageError>(result).problem;
        return Invocation();
    }
    return *invocation;
}

// Returns "" when the arguments parse, after recording a failure, so a case expecting a problem
// fails on both counts.
std::string problemOf(const Arguments& arguments) {
    auto result = parseCommandLine(arguments);
    const UsageError* error = std::get_if<UsageError>(&result);
    if (error == nullptr) {
        ADD_FAILURE() << "no usage error";
        return "";
    }
    return error->problem;
}

// Wrapping each argument in brackets makes empty and blank arguments visible in failure messages;
// {"", ""} shows as "[][]".
std::string joined(const Arguments& arguments) {
    std::string text;
    for (const std::string& argument : arguments) text += "[" + argument + "]";
    return text;
}

// The file form is chosen by the first argument alone, as it always was: whatever follows,
// however many arguments there are, and even when later ones look like options.
TEST(CommandLineTest, FirstArgumentThatIsNoOptionChoosesTheFileForm) {
    // The empty vector counts as the file form too, with no files. Each case expects files to
    // equal the arguments exactly, so "--trace", "-e", "-" and empty names are kept as plain
    // names.
    static const Arguments kCases[] = {
        {},
        {"in.txt"},
        {"in.txt", "out.txt"},
        {"in.txt", "--trace"},
        {"in.txt", "out.txt", "-e"},
        {"-", "out.txt"},
        {"", ""},
    };
    for (const Arguments& arguments : kCases) {
        Invocation invocation = parsed(arguments);
        EXPECT_EQ(invocation.form, Form::File) << joined(arguments);
        EXPECT_EQ(invocation.files, arguments) << joined(arguments);
    }
}

// A leading "--" takes exactly two following names as files, even names starting with '-'. One
// name or three give a usage error.
TEST(CommandLineTest, DoubleDashFirstForcesTheFileFormForTwoNames) {
    Invocation invocation = parsed({"--", "-in.txt", "-out.txt"});
    EXPECT_EQ(invocation.form, Form::File);
    EXPECT_EQ(invocation.files, (Arguments{"-in.txt", "-out.txt"}));
    EXPECT_NE(problemOf({"--", "-in.txt"}), "");
    EXPECT_NE(problemOf({"--", "a", "b", "c"}), "");
}

// Files keep their order around the options. After the inner "--", "--odd.csv" and "-" are files
// as well. traceRows is expected to be 5 here although no --trace-rows is given.
TEST(CommandLineTest, OptionsMayFollowFilesAndDoubleDashEndsThem) {
    Invocation invocation = parsed({"-e", "union(A,B)", "a.csv", "--format", "csv", "b.txt",
                                    "--trace", "--", "--odd.csv", "-"});
    EXPECT_EQ(invocation.form, Form::Expression);
    EXPECT_EQ(invocation.input, "union(A,B)");
    EXPECT_EQ(invocation.files, (Arguments{"a.csv", "b.txt", "--odd.csv", "-"}));
    EXPECT_EQ(invocation.format, OutputFormat::Csv);
    EXPECT_TRUE(invocation.trace);
    EXPECT_EQ(invocation.traceRows, 5u);
}

// Options are given both as "--option value" and as "--option=value", and each is checked against
// the Invocation field it sets.
TEST(CommandLineTest, EachFormAndOption) {
    Invocation program = parsed({"-f", "query.ra", "-o", "out.csv", "--format=tsv", "x.csv"});
    EXPECT_EQ(program.form, Form::ProgramFile);
    EXPECT_EQ(program.input, "query.ra");
    EXPECT_EQ(program.resultFile, "out.csv");
    EXPECT_EQ(program.format, OutputFormat::Tsv);

    // With -i the remaining names are files; a trace row count of 0 is accepted, and warnings are
    // on unless --no-warnings is given.
    Invocation shell = parsed({"-i", "a.csv", "--trace-rows=0"});
    EXPECT_EQ(shell.form, Form::Shell);
    EXPECT_EQ(shell.files, Arguments{"a.csv"});
    EXPECT_EQ(shell.traceRows, 0u);
    EXPECT_TRUE(shell.warnings);
    EXPECT_FALSE(parsed({"-i", "--no-warnings"}).warnings);

    // With an option first and a single name left over, the form is Input: the name becomes input
    // and files stays empty.
    Invocation input = parsed({"--format", "relam", "in.txt"});
    EXPECT_EQ(input.form, Form::Input);
    EXPECT_EQ(input.input, "in.txt");
    EXPECT_TRUE(input.files.empty());

    // The top of the accepted range, 2147483647, is expected to give kMaxTraceRows. The "-" after
    // the program is standard input, which --csv requires.
    Invocation csv = parsed({"--csv", "-e", "stdin", "-", "--trace-rows", "2147483647"});
    EXPECT_TRUE(csv.csvStandardInput);
    EXPECT_EQ(csv.traceRows, kMaxTraceRows);

    EXPECT_EQ(parsed({"-e", "A"}).translation, relam::cli::Translation::None);
    EXPECT_EQ(parsed({"--sql", "-e", "A"}).translation, relam::cli::Translation::Script);
    EXPECT_EQ(parsed({"--sql-query", "in.txt"}).translation, relam::cli::Translation::QueryOnly);

    // --ascii and --tree may come in either order around -e; --export=latex-tree selects a picture
    // as well.
    Invocation tree = parsed({"--ascii", "--tree", "-e", "A"});
    EXPECT_EQ(tree.picture, relam::cli::Picture::Tree);
    EXPECT_TRUE(tree.ascii);
    EXPECT_EQ(parsed({"--export=latex-tree", "in.txt"}).picture, relam::cli::Picture::LatexTree);
    EXPECT_EQ(parsed({"-e", "A"}).picture, relam::cli::Picture::None);
    EXPECT_TRUE(parsed({"--basic", "--tree", "-e", "A"}).basic);
    EXPECT_TRUE(parsed({"-i", "--basic"}).basic);
    EXPECT_FALSE(parsed({"-e", "A"}).basic);

    // --help gives the Help form even after -e and a file.
    EXPECT_EQ(parsed({"-e", "A", "--help", "x.csv"}).form, Form::Help);
    EXPECT_EQ(parsed({"-h"}).form, Form::Help);
    EXPECT_EQ(parsed({"--version"}).form, Form::Version);
    // After -e, "-" is taken as the program text, unlike after -o, where it is refused.
    EXPECT_EQ(parsed({"-e", "-"}).input, "-");

    // A name after --sqlite goes into both files and sqliteFiles, keeping its place among the
    // files. --db= keeps everything after the first '=', including the '=' inside "dbname=x".
    Invocation databases =
        parsed({"-e", "A", "a.db", "--sqlite", "b.data", "--db=dbname=x", "--on-server"});
    EXPECT_EQ(databases.files, (std::vector<std::string>{"a.db", "b.data"}));
    EXPECT_EQ(databases.sqliteFiles, (std::vector<std::string>{"b.data"}));
    EXPECT_EQ(databases.database, "dbname=x");
    EXPECT_TRUE(databases.onServer);

    // The default is a comma; a tab can be written as a literal tab, as backslash-t, or as the
    // word tab.
    EXPECT_EQ(parsed({"-e", "A"}).csvDelimiter, ',');
    EXPECT_EQ(parsed({"--csv-delimiter", ";", "-e", "A"}).csvDelimiter, ';');
    EXPECT_EQ(parsed({"--csv-delimiter=|", "-e", "A"}).csvDelimiter, '|');
    for (const char* tab : {"\t", "\\t", "tab"})
        EXPECT_EQ(parsed({"--csv-delimiter", tab, "-e", "A"}).csvDelimiter, '\t') << tab;
}

// Each case pairs arguments with the exact problem text; an empty text means the arguments must
// parse without error.
TEST(CommandLineTest, WrongCommandLinesNameTheirProblem) {
    struct Case {
        Arguments arguments;
        std::string problem;
    };
    // "-e=A" is refused whole, while "--formats=csv" reports only the part before '='.
    // --trace-rows refuses negative, overlarge, trailing-character and empty values with one
    // message naming the range 0 to 2147483647. Repeating an option, or combining options that
    // exclude each other, names both in the order shown. A file name that starts with '-' is
    // refused after -o or -f, except that "-f -" is allowed.
    static const Case kCases[] = {
        {{"-x"}, "unknown option '-x'"},
        {{"--formats=csv", "in.txt"}, "unknown option '--formats'"},
        {{"-e=A", "a.csv"}, "unknown option '-e=A'"},
        {{"--trace=yes", "in.txt"}, "option '--trace' takes no value"},
        {{"-e"}, "option '-e' needs PROGRAM"},
        {{"a.csv", "-f"}, ""},  // the file form: the first argument is no option
        {{"-i", "-f"}, "option '-f' needs PROGRAM_FILE"},
        {{"-i", "-o"}, "option '-o' needs FILE"},
        {{"-i", "--format"}, "option '--format' needs FORMAT"},
        {{"-i", "--trace-rows"}, "option '--trace-rows' needs N"},
        {{"-i", "--format", "xml"},
         "unknown format 'xml' (the formats are table, csv, tsv, relam, markdown and latex)"},
        {{"-i", "--trace-rows", "-1"},
         "option '--trace-rows' needs a whole number from 0 to 2147483647, not '-1'"},
        {{"-i", "--trace-rows", "2147483648"},
         "option '--trace-rows' needs a whole number from 0 to 2147483647, not '2147483648'"},
        {{"-i", "--trace-rows", "99999999999999999999"},
         "option '--trace-rows' needs a whole number from 0 to 2147483647, not "
         "'99999999999999999999'"},
        {{"-i", "--trace-rows", "3x"},
         "option '--trace-rows' needs a whole number from 0 to 2147483647, not '3x'"},
        {{"-i", "--trace-rows="},
         "option '--trace-rows' needs a whole number from 0 to 2147483647, not ''"},
        {{"-e", "A", "-e", "B"}, "option '-e' is given twice"},
        {{"-e", "A", "-f", "q.ra"}, "options '-e' and '-f' exclude each other"},
        {{"-i", "-e", "A"}, "options '-i' and '-e' exclude each other"},
        {{"-f", ""}, "option '-f' needs a file name"},
        {{"-e", "A", "-o", ""}, "option '-o' needs a file name"},
        {{"-e", "A", "-o", "a", "-o", "b"}, "option '-o' is given twice"},
        // A file name that reads as an option is refused, so that a forgotten name does not
        // swallow the next option; "./-e" names such a file, and "-f -" is standard input.
        {{"-o", "-e", "A"},
         "option '-o' needs a file name, not '-e' (write './-e' for a file of that name)"},
        {{"-e", "A", "-o", "-"},
         "option '-o' needs a file name, not '-' (write './-' for a file of that name)"},
        {{"-e", "A", "-o", "--format=csv"},
         "option '-o' needs a file name, not '--format=csv' (write './--format=csv' for a file "
         "of that name)"},
        {{"-f", "-i"},
         "option '-f' needs a file name, not '-i' (write './-i' for a file of that name)"},
        {{"-e", "A", "-o", "./-e"}, ""},
        {{"-f", "-", "a.csv"}, ""},
        {{"--sql", "-e", "A", "--sql"}, "option '--sql' is given twice"},
        {{"--sql-query", "--sql", "-e", "A"},
         "options '--sql' and '--sql-query' exclude each other"},
        {{"--sql", "-i"}, "the shell evaluates its statements; '--sql' is for -e, -f or an INPUT"},
        {{"--export", "pdf", "-e", "A"},
         "unknown export 'pdf' (the exports are latex, latex-tree, dot and html)"},
        {{"--tree", "--export=dot", "-e", "A"},
         "options '--tree' and '--export' exclude each other"},
        {{"--export=dot", "--export", "html", "-e", "A"}, "option '--export' is given twice"},
        {{"--tree", "-i"}, "'--tree' is for -e, -f or an INPUT"},
        {{"--tree", "--sql", "-e", "A"}, "options '--tree' and '--sql' exclude each other"},
        {{"--export", "html", "--trace", "-e", "A"},
         "options '--export' and '--trace' exclude each other"},
        {{"--ascii", "--export", "dot", "-e", "A"}, "'--ascii' is for '--tree'"},
        {{"--basic", "--sql-query", "-e", "A"}, "options '--basic' and '--sql' exclude each other"},
        {{"--basic", "--db", "postgresql://h/d", "--on-server", "-e", "A"},
         "'--basic' shows relam's own evaluation, not the server's"},
        {{"--basic", "--check", "model.ra", "-e", "A", "a.csv"},
         "'--basic' is for -e, -f, -i or an INPUT"},
        {{"--trace"}, "no program given (-e, -f, -i or an INPUT)"},
        {{"--trace", "a.txt", "b.txt"}, "an INPUT is one file, and comes without FILEs"},
        {{"-e", "A", ""}, "a FILE has an empty name"},
        {{"-e", "A", "-", "-"}, "standard input ('-') can be read only once"},
        {{"-f", "-", "-"}, "standard input ('-') can be read only once"},
        {{"-i", "-"}, "the shell reads its statements from standard input, so no FILE can be '-'"},
        {{"-e", "A", "--csv", "a.csv"}, "'--csv' is for a FILE '-' (standard input)"},
        {{"--csv", "-f", "-"}, "'--csv' is for a FILE '-' (standard input)"},
        {{"--csv", "--", "-"}, "'--csv' is for a FILE '-' (standard input)"},
        {{"-i", "-o", "out.txt"}, "the shell writes its results to standard output, not to '-o'"},
        {{"--", "in.txt"}, "'--' is followed by <input> and <output>"},
        {{"-e", "A", "--sqlite", ""}, "option '--sqlite' needs a file name"},
        {{"-e", "A", "--db", "password=x1", "--db", "password=x2"}, "option '--db' is given twice"},
        {{"-e", "A", "--db="}, "option '--db' needs a connection string"},
        {{"-e", "A", "--on-server"}, "'--on-server' needs '--db'"},
        {{"-i", "--db", "d", "--on-server"},
         "the shell evaluates its statements; '--on-server' is for -e or -f"},
        {{"--sql", "-e", "A", "--db", "d", "--on-server"},
         "'--on-server' runs the query that '--sql' prints; give one of them"},
        {{"--trace", "-e", "A", "--db", "d", "--on-server"},
         "'--trace' shows relam's own evaluation, not the server's"},
        {{"-i", "--db", "d"}, ""},
        // One ASCII character that can cut a field: never the quote, a line end or NUL, and
        // what the option shows of a wrong value is safe for a terminal.
        {{"-i", "--csv-delimiter", ";;"},
         "option '--csv-delimiter' needs one ASCII character other than '\"' and a line end "
         "('\\t' for a tab), not ';;'"},
        {{"-i", "--csv-delimiter="},
         "option '--csv-delimiter' needs one ASCII character other than '\"' and a line end "
         "('\\t' for a tab), not ''"},
        {{"-i", "--csv-delimiter", "\""},
         "option '--csv-delimiter' needs one ASCII character other than '\"' and a line end "
         "('\\t' for a tab), not '\"'"},
        {{"-i", "--csv-delimiter", "\n"},
         "option '--csv-delimiter' needs one ASCII character other than '\"' and a line end "
         "('\\t' for a tab), not '\\n'"},
        {{"-i", "--csv-delimiter", "§"},
         "option '--csv-delimiter' needs one ASCII character other than '\"' and a line end "
         "('\\t' for a tab), not '§'"},
        {{"-i", "--csv-delimiter", "\x1b[2J"},
         "option '--csv-delimiter' needs one ASCII character other than '\"' and a line end "
         "('\\t' for a tab), not '\\x1b[2J'"},
    };
    for (const Case& c : kCases) {
        auto result = parseCommandLine(c.arguments);
        const UsageError* error = std::get_if<UsageError>(&result);
        // Only success is checked here; the parsed Invocation is covered by the other tests.
        if (c.problem.empty()) {
            EXPECT_EQ(error, nullptr) << joined(c.arguments);
            continue;
        }
        // ASSERT ends the test at a command line that parsed, since error is dereferenced on the
        // next line.
        ASSERT_NE(error, nullptr) << joined(c.arguments);
        EXPECT_EQ(error->problem, c.problem) << joined(c.arguments);
    }
}

TEST(CommandLineTest, CheckForms) {
    Invocation one = parsed({"--check", "m.ra", "-e", "A", "a.csv", "--check-time", "2.5"});
    EXPECT_EQ(one.form, Form::Check);
    EXPECT_EQ(one.check.model, "m.ra");
    EXPECT_TRUE(one.check.answerIsExpression);
    EXPECT_EQ(one.input, "A");
    EXPECT_EQ(one.check.milliseconds, 2500);
    EXPECT_EQ(one.files, Arguments{"a.csv"});
    Invocation file = parsed({"-f", "-", "--check", "m.ra", "--check-data", "w1"});
    EXPECT_EQ(file.form, Form::Check);
    EXPECT_FALSE(file.check.answerIsExpression);
    EXPECT_EQ(file.input, "-");
    Invocation klass = parsed({"--check=m.ra", "--answers", "class", "--check-data", "w1",
                               "--check-data", "w2", "--format", "json", "--check-memory", "64"});
    EXPECT_EQ(klass.form, Form::Check);
    EXPECT_EQ(klass.check.answers, "class");
    EXPECT_EQ(klass.check.data, (Arguments{"w1", "w2"}));
    EXPECT_TRUE(klass.check.json);
    EXPECT_EQ(klass.check.memoryMiB, 64u);
    EXPECT_FALSE(parsed({"--check", "m", "--answers", "d", "--format", "csv", "a.csv"}).check.json);

    struct Case {
        Arguments arguments;
        std::string problem;
    };
    // --check-time takes seconds from 0.001 to 86400, and "1.2345" and "2." are refused as well,
    // besides values out of that range. --check-memory takes whole MiB from 16 to 1048576. Options
    // that belong only to --check are refused without it.
    static const Case kCases[] = {
        {{"--check", "m.ra", "a.csv"}, "--check needs an answer: -e, -f or --answers"},
        {{"--check", "m.ra", "-e", "A"}, "--check needs tables: FILEs or --check-data folders"},
        {{"--check", "m.ra", "-e", "A", "--answers", "d", "a.csv"},
         "options '-e' and '--answers' exclude each other"},
        {{"--check", "m.ra", "-i", "a.csv"}, "option '-i' is not for --check"},
        {{"--check", "m.ra", "--check", "n.ra"}, "option '--check' is given twice"},
        {{"--check", "", "-e", "A"}, "option '--check' needs a file name"},
        {{"--check", "m.ra", "-e", "A", "-o", "x", "a.csv"}, "'-o' is not for --check"},
        {{"--check", "m.ra", "-e", "A", "--sql", "a.csv"}, "'--sql' is not for --check"},
        {{"--check", "m.ra", "-e", "A", "--trace", "a.csv"}, "'--trace' is not for --check"},
        {{"--check", "m.ra", "-e", "A", "--format", "json", "a.csv"},
         "'--format' is for the report of --answers (csv or json)"},
        {{"--check", "m.ra", "--answers", "d", "--format", "table", "a.csv"},
         "the report of --answers is csv or json"},
        {{"--check", "-", "-f", "-", "a.csv"}, "standard input ('-') can be read only once"},
        {{"-e", "A", "--answers", "d"}, "option '--answers' is for --check"},
        {{"-e", "A", "--check-data", "d"}, "option '--check-data' is for --check"},
        {{"-e", "A", "--format", "json"},
         "format 'json' is for the report of --check with --answers"},
        {{"--check", "m", "-e", "A", "a.csv", "--check-time", "0"},
         "option '--check-time' needs seconds from 0.001 to 86400, not '0'"},
        {{"--check", "m", "-e", "A", "a.csv", "--check-time", "1.2345"},
         "option '--check-time' needs seconds from 0.001 to 86400, not '1.2345'"},
        {{"--check", "m", "-e", "A", "a.csv", "--check-time", "86401"},
         "option '--check-time' needs seconds from 0.001 to 86400, not '86401'"},
        {{"--check", "m", "-e", "A", "a.csv", "--check-time", "2."},
         "option '--check-time' needs seconds from 0.001 to 86400, not '2.'"},
        {{"--check", "m", "-e", "A", "a.csv", "--check-memory", "8"},
         "option '--check-memory' needs a whole number of MiB from 16 to 1048576, not '8'"},
    };
    // Uses problemOf, so a case that unexpectedly parses fails both with "no usage error" and with
    // a mismatch against the expected text.
    for (const Case& c : kCases) {
        EXPECT_EQ(problemOf(c.arguments), c.problem) << joined(c.arguments);
    }
}

// rfind at position 0 matches only a prefix, so the help must begin with kFileFormUsage and a line
// end. Each listed option spelling only has to appear somewhere in the text.
TEST(CommandLineTest, HelpStartsWithTheFileFormsUsageLine) {
    std::ostringstream help;
    writeHelp(help);
    EXPECT_EQ(help.str().rfind(std::string(kFileFormUsage) + "\n", 0), 0u);
    for (const char* option : {"-e PROGRAM", "-f PROGRAM_FILE", "-i", "--csv", "--format FORMAT",
                               "-o FILE", "--trace", "--trace-rows N", "-h, --help", "--version"}) {
        EXPECT_NE(help.str().find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace relam::cli

/*
 * Turns the program's argument list into an Invocation or a UsageError, and writes the usage and
 * help texts. parseCommandLine takes the bare file form (`relam in out`, or `relam -- in out`)
 * without reading options; any other line goes to an OptionReader. The reader walks the arguments
 * once, and apply records each option in the Invocation and in its own flags. check and checkCheck
 * then test the options against each other. The option table returned by options() drives both the
 * parsing (through findOption) and the option list that --help prints, so a new row appears in
 * both places.
 */
#include "cli/commandline.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "relam/files/displaytext.h"

namespace relam::cli {

// The first line that writeHelp prints; the help text after it explains this line.
const char kFileFormUsage[] = "A program hasznalata: Programnev bemenet kimenet";

namespace {

// The options of the workbench forms. An option that takes a value reads it from the next
// argument, or (long names) after `=`: `--format csv`, `--format=csv`.
enum class OptionId {
    // Each id is bound to its names, value placeholder and summary by one row of options(), and
    // apply acts on it.
    Expression,
    ProgramFile,
    Shell,
    Csv,
    CsvDelimiter,
    Format,
    Null,
    Output,
    Trace,
    TraceRows,
    Echo,
    NoWarnings,
    Sql,
    SqlQuery,
    Sqlite,
    Database,
    OnServer,
    Tree,
    Ascii,
    Export,
    Basic,
    Bags,
    Check,
    Answers,
    CheckData,
    CheckTime,
    CheckMemory,
    Help,
    Version
};

// One row of the option table. A name is matched exactly, and a non-empty `value` makes the reader
// take a value for the option.
struct Option {
    OptionId id;
    std::string_view shortName;  // empty when there is none
    std::string_view longName;   // empty when there is none
    std::string_view value;      // the value's placeholder; empty for a switch
    // Kept as a std::string, not a view, because the --format row builds its summary at run time
    // from outputFormatNames.
    std::string summary;
};

// Further front ends (a query language translated to the algebra, say) add their rows here.
const std::vector<Option>& options() {
    // Built once, on the first call; later calls return the same vector, so pointers from
    // findOption stay valid.
    static const std::vector<Option> kOptions = {
        {OptionId::Expression, "-e", "", "PROGRAM", "evaluate PROGRAM"},
        {OptionId::ProgramFile, "-f", "", "PROGRAM_FILE", "evaluate the program in PROGRAM_FILE"},
        {OptionId::Shell, "-i", "", "", "an interactive shell"},
        {OptionId::Csv, "", "--csv", "", "standard input ('-') holds CSV, a table named 'stdin'"},
        {OptionId::CsvDelimiter, "", "--csv-delimiter", "C",
         "CSV FILEs and results separate fields by C (';', '|', '\\t'...), not ','"},
        {OptionId::Format, "", "--format", "FORMAT",
         outputFormatNames(", ", " or ", " (the default)")},
        {OptionId::Null, "", "--null", "TEXT", "NULL is TEXT in the FILEs and the result"},
        {OptionId::Output, "-o", "", "FILE", "write the result to FILE instead of standard output"},
        {OptionId::Trace, "", "--trace", "", "show every operator's result on standard error"},
        {OptionId::TraceRows, "", "--trace-rows", "N", "rows the trace shows of each result (5)"},
        {OptionId::Echo, "", "--echo", "",
         "show each statement, then its answer (every one, not only the last)"},
        {OptionId::NoWarnings, "", "--no-warnings", "",
         "no warnings on standard error (numbers compared as texts, say)"},
        {OptionId::Sql, "", "--sql", "", "print the program as an SQL script instead of its value"},
        {OptionId::SqlQuery, "", "--sql-query", "",
         "print the SQL query alone, without the tables"},
        {OptionId::Sqlite, "", "--sqlite", "FILE",
         "read FILE as an SQLite database, whatever its name"},
        {OptionId::Database, "", "--db", "URL", "the tables of a PostgreSQL server (libpq URL)"},
        {OptionId::OnServer, "", "--on-server", "", "run the program on the server of --db"},
        {OptionId::Tree, "", "--tree", "", "print the operator tree instead of the value"},
        {OptionId::Ascii, "", "--ascii", "", "draw the tree with ASCII characters and keywords"},
        {OptionId::Export, "", "--export", "KIND",
         "print the evaluation as latex, latex-tree, dot or html"},
        {OptionId::Basic, "", "--basic", "",
         "evaluate derived operators through the basic ones (π σ ρ × ∪ −)"},
        {OptionId::Bags, "", "--bags", "",
         "tables are bags: rows keep their repeats, as in SQL (δ removes them)"},
        {OptionId::Check, "", "--check", "MODEL",
         "check an answer (-e, -f) or --answers against MODEL"},
        {OptionId::Answers, "", "--answers", "DIR", "check every *.ra and *.txt answer in DIR"},
        {OptionId::CheckData, "", "--check-data", "DIR", "one more database: the tables in DIR"},
        {OptionId::CheckTime, "", "--check-time", "SECONDS", "the time one answer may take (10)"},
        {OptionId::CheckMemory, "", "--check-memory", "MIB",
         "the memory one answer may take (1024)"},
        {OptionId::Help, "-h", "--help", "", "show this help"},
        {OptionId::Version, "", "--version", "", "show the version"},
    };
    return kOptions;
}

// Compares the argument with both names of every row and returns the first row that matches; an
// unknown name gives nullptr.
const Option* findOption(std::string_view name) {
    for (const Option& option : options()) {
        if (option.shortName == name || option.longName == name) return &option;
    }
    return nullptr;
}

// A FILE value that reads as an option: `-o -e` more likely lost its file name than names a
// file "-e", so it is refused, and a file of that name is written "./-e". A lone "-" is standard
// input where the option allows it (`-f -`).
std::optional<UsageError> optionLikeFile(const std::string& option, const std::string& value,
                                         bool standardInputAllowed) {
    // Only a value that starts with '-' is refused. `-o out.txt` passes, as does `-f -` (standard
    // input allowed), but `-o -` is refused because -o passes false.
    if (value.empty() || value[0] != '-' || (standardInputAllowed && value == "-"))
        return std::nullopt;
    return UsageError{"option '" + option + "' needs a file name, not '" + value + "' (write './" +
                      value + "' for a file of that name)"};
}

// The delimiter that --csv-delimiter names: one ASCII character that a CSV field can be cut at
// (not the quote that opens a field, not a line end, not NUL), a tab written as it is, as "\t"
// or as "tab"; nothing for any other text.
std::optional<char> csvDelimiterNamed(const std::string& text) {
    // A literal tab is one character with code 9, which the check below lets through, so all three
    // spellings give '\t'.
    if (text == "\\t" || text == "tab") return '\t';
    // A multi-byte UTF-8 character has more than one byte, so a text such as "é" is refused here
    // rather than being cut to its first byte.
    if (text.size() != 1) return std::nullopt;
    const unsigned char c = static_cast<unsigned char>(text[0]);
    // The same test on the unsigned byte also refuses any stray high byte.
    if (c == '"' || c == '\n' || c == '\r' || c == 0 || c >= 0x80) return std::nullopt;
    return text[0];
}

// Reads plain decimal digits, for example "007" as 7. A sign, a space or a point gives nothing,
// and so does a value above kMaxTraceRows. --check-memory reads its value here too before testing
// its own range.
std::optional<std::size_t> parseCount(const std::string& text) {
    // At most ten digits go into the loop below, and an empty text is refused rather than read as
    // 0.
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::size_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    if (value > kMaxTraceRows) return std::nullopt;
    return value;
}

// Reads the option form of a command line; every argument of it is read before the checks that
// concern them together, so the first problem of each argument is the one named.
class OptionReader {
  public:
    // Holds only a reference to the arguments, so the vector must outlive the reader;
    // parseCommandLine uses the reader within one expression.
    explicit OptionReader(const std::vector<std::string>& arguments) : arguments(arguments) {}

    // Returns a UsageError for the first problem found, or else the finished Invocation.
    std::variant<Invocation, UsageError> read();

  private:
    std::optional<UsageError> apply(const Option& option, const std::string& value);
    std::optional<UsageError> setForm(Form form, const std::string& name);
    std::optional<UsageError> check();
    // The checks of a command line with --check; makes its form Form::Check.
    std::optional<UsageError> checkCheck();

    // The program's arguments, read in order; read() may step past an option's value.
    const std::vector<std::string>& arguments;
    Invocation invocation;
    // formSet and formOption record which of -e, -f and -i chose the form, so that a second one
    // can be named in its error.
    bool formSet = false;
    std::string formOption;
    std::optional<UsageError> setPicture(Picture picture, const std::string& name);

    bool help = false;
    bool version = false;
    // The option (--tree or --export) that set invocation.picture, used to name it in errors;
    // Picture::None itself serves as the "not yet set" flag.
    std::string pictureOption;
    // Given as options; checked together once every argument is read.
    bool formatGiven = false;
    // checkOption holds the last option that belongs to --check only, so that check() can name it
    // when --check is missing.
    bool checkOptionGiven = false;
    std::string checkOption;
};

// "2", "0.5", "10.25": seconds, to the millisecond, from 0.001 to a day.
std::optional<long long> parseMilliseconds(const std::string& text) {
    // Splits at the first point. The fraction is padded to three digits, so the digits read out
    // directly as milliseconds: "10.25" gives "10" + "25" + "0" = 10250, "2" gives 2000, and "0.5"
    // gives 500.
    std::size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    // ".5" (no whole part), "1.2345" (more than milliseconds) and whole parts above five digits
    // are refused. Five digits keep the value within long long and still cover the 86400-second
    // limit.
    if (whole.empty() || whole.size() > 5 || fraction.size() > 3) return std::nullopt;
    // A trailing point, as in "5.", is refused rather than read as 5.
    if (point != std::string::npos && fraction.empty()) return std::nullopt;
    long long value = 0;
    for (char c : whole + fraction + std::string(3 - fraction.size(), '0')) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // "0" and "0.000" give 0 and are refused, like anything over a day (86400000 ms); a second
    // point fails the digit test.
    if (value < 1 || value > 86400000) return std::nullopt;
    return value;
}

// Collects the FILEs and applies options in the order they appear, then handles --help and
// --version, and only then runs check() on the whole line.
std::variant<Invocation, UsageError> OptionReader::read() {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" (standard input) and an empty argument are FILEs, not options, and after "--"
        // every argument is a FILE, even "-o".
        if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
            invocation.files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> attached;
        // Only a long name is split at '='; "-e=x" stays whole, matches no row and is reported as
        // unknown.
        if (argument.compare(0, 2, "--") == 0) {
            std::size_t equals = argument.find('=');
            if (equals != std::string::npos) {
                name = argument.substr(0, equals);
                attached = argument.substr(equals + 1);
            }
        }
        const Option* option = findOption(name);
        // A value attached with '=' is accepted only after a long name.
        if (option == nullptr || (attached && option->longName != name)) {
            return UsageError{"unknown option '" + name + "'"};
        }
        std::string value;
        // `--null=` gives an attached empty value, and --null accepts it. Options that need a name
        // refuse an empty value in apply.
        if (option->value.empty()) {
            if (attached) return UsageError{"option '" + name + "' takes no value"};
        } else if (attached) {
            value = *attached;
        } else if (i + 1 < arguments.size()) {
            // The next argument is taken as the value whatever it looks like, so `-o -e` makes
            // "-e" the value; apply then refuses such values for -o and -f.
            value = arguments[++i];
        } else {
            return UsageError{"option '" + name + "' needs " + std::string(option->value)};
        }
        // The first error from apply ends the reading, so later arguments are never seen.
        if (std::optional<UsageError> error = apply(*option, value)) return *error;
    }
    // --help and --version are honoured without the combined checks, so `--help --ascii` shows the
    // help instead of an error; an error from apply still comes first.
    if (help) {
        invocation.form = Form::Help;
        return invocation;
    }
    if (version) {
        invocation.form = Form::Version;
        return invocation;
    }
    if (std::optional<UsageError> error = check()) return *error;
    return invocation;
}

// The first form option wins. A repeat is reported as given twice; another form option is reported
// with both names, as for `-e x -i`.
std::optional<UsageError> OptionReader::setForm(Form form, const std::string& name) {
    if (formSet) {
        if (formOption == name) return UsageError{"option '" + name + "' is given twice"};
        return UsageError{"options '" + formOption + "' and '" + name + "' exclude each other"};
    }
    formSet = true;
    formOption = name;
    invocation.form = form;
    return std::nullopt;
}

// --tree and --export share one slot. `--tree --export dot` makes them exclude each other, and two
// --export options are "given twice" even with different kinds.
std::optional<UsageError> OptionReader::setPicture(Picture picture, const std::string& name) {
    if (invocation.picture != Picture::None) {
        if (pictureOption == name) return UsageError{"option '" + name + "' is given twice"};
        return UsageError{"options '" + pictureOption + "' and '" + name + "' exclude each other"};
    }
    invocation.picture = picture;
    pictureOption = name;
    return std::nullopt;
}

// Records one option's effect in the Invocation or in the reader's flags. It refuses an option
// given twice and a bad value, but leaves all checks that involve several options to check().
std::optional<UsageError> OptionReader::apply(const Option& option, const std::string& value) {
    switch (option.id) {
        case OptionId::Expression:
            // -e accepts any text, even an empty one, as the program; only -f checks its value as
            // a name.
            invocation.input = value;
            return setForm(Form::Expression, "-e");
        case OptionId::ProgramFile:
            if (value.empty()) return UsageError{"option '-f' needs a file name"};
            if (std::optional<UsageError> error = optionLikeFile("-f", value, true)) return error;
            invocation.input = value;
            return setForm(Form::ProgramFile, "-f");
        case OptionId::Shell:
            return setForm(Form::Shell, "-i");
        case OptionId::Csv:
            invocation.csvStandardInput = true;
            return std::nullopt;
        case OptionId::Format: {
            formatGiven = true;
            // "json" is no OutputFormat: it only sets the flag for the --answers report. A later
            // --format clears the flag again, so the last --format wins.
            if (value == "json") {
                invocation.check.json = true;
                return std::nullopt;
            }
            invocation.check.json = false;
            std::optional<OutputFormat> format = findOutputFormat(value);
            if (!format) {
                return UsageError{"unknown format '" + value + "' (the formats are " +
                                  outputFormatNames(", ", " and ") + ")"};
            }
            invocation.format = *format;
            return std::nullopt;
        }
        case OptionId::CsvDelimiter: {
            std::optional<char> delimiter = csvDelimiterNamed(value);
            if (!delimiter) {
                std::string shown;
                // The refused value is passed through appendDisplayText before it goes into the
                // message.
                appendDisplayText(shown, value);
                return UsageError{
                    "option '--csv-delimiter' needs one ASCII character other than '\"' and a "
                    "line end ('\\t' for a tab), not '" +
                    shown + "'"};
            }
            invocation.csvDelimiter = *delimiter;
            return std::nullopt;
        }
        case OptionId::Null:
            // nullText is optional, so an empty text is a valid NULL spelling, and a second --null
            // is refused even when the first was empty.
            if (invocation.nullText) return UsageError{"option '--null' is given twice"};
            invocation.nullText = value;
            return std::nullopt;
        case OptionId::Output:
            if (value.empty()) return UsageError{"option '-o' needs a file name"};
            if (std::optional<UsageError> error = optionLikeFile("-o", value, false)) return error;
            // An empty resultFile means "not given"; the test above keeps a real value from ever
            // being empty.
            if (!invocation.resultFile.empty()) return UsageError{"option '-o' is given twice"};
            invocation.resultFile = value;
            return std::nullopt;
        case OptionId::Trace:
            invocation.trace = true;
            return std::nullopt;
        case OptionId::Echo:
            invocation.echo = true;
            return std::nullopt;
        case OptionId::NoWarnings:
            invocation.warnings = false;
            return std::nullopt;
        case OptionId::TraceRows: {
            std::optional<std::size_t> rows = parseCount(value);
            if (!rows) {
                return UsageError{"option '--trace-rows' needs a whole number from 0 to " +
                                  std::to_string(kMaxTraceRows) + ", not '" + value + "'"};
            }
            invocation.traceRows = *rows;
            return std::nullopt;
        }
        case OptionId::Sql:
        case OptionId::SqlQuery: {
            Translation wanted =
                option.id == OptionId::Sql ? Translation::Script : Translation::QueryOnly;
            // A repeat of the same option is named as given twice; the other SQL option excludes
            // it.
            if (invocation.translation == wanted) {
                return UsageError{"option '" + std::string(option.longName) + "' is given twice"};
            }
            if (invocation.translation != Translation::None) {
                return UsageError{"options '--sql' and '--sql-query' exclude each other"};
            }
            invocation.translation = wanted;
            return std::nullopt;
        }
        case OptionId::Sqlite:
            if (value.empty()) return UsageError{"option '--sqlite' needs a file name"};
            // Also recorded as a FILE, so an SQLite file counts as a table source in the checks
            // (for --check) and keeps its place among the FILEs.
            invocation.files.push_back(value);
            invocation.sqliteFiles.push_back(value);
            return std::nullopt;
        case OptionId::Database:
            // The value is never shown: it may hold a password.
            if (!invocation.database.empty()) return UsageError{"option '--db' is given twice"};
            if (value.empty()) return UsageError{"option '--db' needs a connection string"};
            invocation.database = value;
            return std::nullopt;
        case OptionId::OnServer:
            invocation.onServer = true;
            return std::nullopt;
        case OptionId::Tree:
            return setPicture(Picture::Tree, "--tree");
        case OptionId::Ascii:
            invocation.ascii = true;
            return std::nullopt;
        case OptionId::Basic:
            invocation.basic = true;
            return std::nullopt;
        case OptionId::Bags:
            invocation.bags = true;
            return std::nullopt;
        case OptionId::Export: {
            // The names accepted by --export, matched exactly; any other value is refused with the
            // list.
            static const std::pair<const char*, Picture> kKinds[] = {
                {"latex", Picture::Latex},
                {"latex-tree", Picture::LatexTree},
                {"dot", Picture::Dot},
                {"html", Picture::Html}};
            for (const auto& [kind, picture] : kKinds)
                if (value == kind) return setPicture(picture, "--export");
            return UsageError{"unknown export '" + value +
                              "' (the exports are latex, latex-tree, dot and html)"};
        }
        case OptionId::Check:
            if (value.empty()) return UsageError{"option '--check' needs a file name"};
            // An empty model means "no --check", which check() relies on; the line above keeps a
            // given model from being empty.
            if (!invocation.check.model.empty())
                return UsageError{"option '--check' is given twice"};
            invocation.check.model = value;
            return std::nullopt;
        case OptionId::Answers:
            if (value.empty()) return UsageError{"option '--answers' needs a folder name"};
            if (!invocation.check.answers.empty()) {
                return UsageError{"option '--answers' is given twice"};
            }
            invocation.check.answers = value;
            checkOptionGiven = true;
            checkOption = "--answers";
            return std::nullopt;
        case OptionId::CheckData:
            if (value.empty()) return UsageError{"option '--check-data' needs a folder name"};
            // May be given many times; each folder is appended as one more database.
            invocation.check.data.push_back(value);
            checkOptionGiven = true;
            checkOption = "--check-data";
            return std::nullopt;
        case OptionId::CheckTime: {
            std::optional<long long> time = parseMilliseconds(value);
            if (!time) {
                return UsageError{"option '--check-time' needs seconds from 0.001 to 86400, not '" +
                                  value + "'"};
            }
            invocation.check.milliseconds = *time;
            checkOptionGiven = true;
            checkOption = "--check-time";
            return std::nullopt;
        }
        case OptionId::CheckMemory: {
            std::optional<std::size_t> mib = parseCount(value);
            // Accepts 16 MiB up to 1 << 20 = 1048576 MiB; parseCount has already refused anything
            // that is not plain digits.
            if (!mib || *mib < 16 || *mib > (std::size_t{1} << 20)) {
                return UsageError{
                    "option '--check-memory' needs a whole number of MiB from 16 to 1048576, "
                    "not '" +
                    value + "'"};
            }
            invocation.check.memoryMiB = *mib;
            checkOptionGiven = true;
            checkOption = "--check-memory";
            return std::nullopt;
        }
        case OptionId::Help:
            help = true;
            return std::nullopt;
        case OptionId::Version:
            version = true;
            return std::nullopt;
    }
    // Reached only for an id that the switch does not list, which then has no effect.
    return std::nullopt;
}

// Runs once every argument has been applied. Check-only options are settled first: checkCheck may
// turn the form into Form::Check, and every later test depends on that form.
std::optional<UsageError> OptionReader::check() {
    std::vector<std::string>& files = invocation.files;
    if (!invocation.check.model.empty()) {
        if (std::optional<UsageError> error = checkCheck()) return *error;
    } else if (checkOptionGiven) {
        // Any of --answers, --check-data, --check-time or --check-memory without --check is
        // refused, naming the last one given.
        return UsageError{"option '" + checkOption + "' is for --check"};
    } else if (invocation.check.json) {
        return UsageError{"format 'json' is for the report of --check with --answers"};
    }
    // No -e, -f or -i, and no --check: the single FILE becomes the INPUT. For `relam --trace
    // prog.txt` the input is "prog.txt" and no FILEs are left. With --check and --answers the form
    // is already Check, so the FILEs stay tables.
    if (!formSet && invocation.form != Form::Check) {
        if (files.size() != 1) {
            return UsageError{files.empty() ? "no program given (-e, -f, -i or an INPUT)"
                                            : "an INPUT is one file, and comes without FILEs"};
        }
        invocation.form = Form::Input;
        invocation.input = files.front();
        files.clear();
    }
    // Counts every reader of standard input: each FILE "-", a program read from "-" (-f -, an
    // INPUT "-", or a checked -f -), and a model "-". For example, `-f - -` counts two and is
    // refused.
    std::size_t standardInputs = 0;
    for (const std::string& file : files) {
        if (file == "-") ++standardInputs;
        if (file.empty()) return UsageError{"a FILE has an empty name"};
    }
    const CheckRequest& request = invocation.check;
    // True only for --check with -f, the one check form whose answer is a file name that can be
    // "-".
    bool checksOneFile =
        invocation.form == Form::Check && request.answers.empty() && !request.answerIsExpression;
    bool programFromStandardInput =
        invocation.input == "-" &&
        (invocation.form == Form::ProgramFile || invocation.form == Form::Input || checksOneFile);
    if (programFromStandardInput) ++standardInputs;
    bool modelFromStandardInput = invocation.form == Form::Check && request.model == "-";
    if (modelFromStandardInput) ++standardInputs;
    if (standardInputs > 1) return UsageError{"standard input ('-') can be read only once"};
    if (invocation.form == Form::Shell && standardInputs > 0) {
        return UsageError{
            "the shell reads its statements from standard input, so no FILE can be '-'"};
    }
    // The total is at most one here, so when the program or the model is "-", no FILE can be the
    // "-" that --csv describes.
    if (invocation.csvStandardInput &&
        (standardInputs == 0 || programFromStandardInput || modelFromStandardInput)) {
        return UsageError{"'--csv' is for a FILE '-' (standard input)"};
    }
    if (invocation.form == Form::Shell && invocation.translation != Translation::None) {
        return UsageError{"the shell evaluates its statements; '--sql' is for -e, -f or an INPUT"};
    }
    if (invocation.echo && invocation.translation != Translation::None) {
        return UsageError{"'--echo' shows answers; '--sql' shows the program in SQL"};
    }
    if (invocation.echo && !invocation.resultFile.empty()) {
        return UsageError{"'--echo' shows every answer on standard output, not in '-o'"};
    }
    // A picture replaces the evaluation's output, so it excludes the shell, --check, the SQL
    // output and the trace.
    if (invocation.picture != Picture::None) {
        if (invocation.form == Form::Shell || invocation.form == Form::Check)
            return UsageError{"'" + pictureOption + "' is for -e, -f or an INPUT"};
        if (invocation.translation != Translation::None)
            return UsageError{"options '" + pictureOption + "' and '--sql' exclude each other"};
        if (invocation.trace)
            return UsageError{"options '" + pictureOption + "' and '--trace' exclude each other"};
    }
    // --ascii alone, or with --export, is refused; it only changes how --tree draws.
    if (invocation.ascii && invocation.picture != Picture::Tree)
        return UsageError{"'--ascii' is for '--tree'"};
    // --basic is refused with --check, SQL output, --on-server and --bags, checked in that order;
    // the first one that applies is reported.
    if (invocation.basic) {
        if (invocation.form == Form::Check)
            return UsageError{"'--basic' is for -e, -f, -i or an INPUT"};
        if (invocation.translation != Translation::None)
            return UsageError{"options '--basic' and '--sql' exclude each other"};
        if (invocation.onServer)
            return UsageError{"'--basic' shows relam's own evaluation, not the server's"};
        // Its rewrites hold for sets: the difference of bags, say, is no longer the
        // intersection's complement.
        if (invocation.bags)
            return UsageError{
                "options '--basic' and '--bags' exclude each other (the basic "
                "forms are rewrites that hold for sets only)"};
    }
    // Checked outside the --basic block, so --bags with --check is refused even without --basic.
    if (invocation.bags && invocation.form == Form::Check)
        return UsageError{"'--bags' is for -e, -f, -i or an INPUT, not for --check"};
    if (invocation.form == Form::Shell && !invocation.resultFile.empty()) {
        return UsageError{"the shell writes its results to standard output, not to '-o'"};
    }
    // --on-server needs --db, and is refused with the shell, with SQL output (which prints the
    // same query) and with the trace.
    if (invocation.onServer) {
        if (invocation.database.empty()) return UsageError{"'--on-server' needs '--db'"};
        if (invocation.form == Form::Shell)
            return UsageError{"the shell evaluates its statements; '--on-server' is for -e or -f"};
        if (invocation.translation != Translation::None)
            return UsageError{"'--on-server' runs the query that '--sql' prints; give one of them"};
        if (invocation.trace)
            return UsageError{"'--trace' shows relam's own evaluation, not the server's"};
    }
    return std::nullopt;
}

// Called only when --check named a model. It checks that exactly one kind of answer (-e or -f, or
// --answers) and some tables are given, and that no output option of the other forms is; it then
// makes the form Form::Check.
std::optional<UsageError> OptionReader::checkCheck() {
    CheckRequest& request = invocation.check;
    // Here the form is still the one set by -e, -f or -i, or the default when none was given.
    bool oneAnswer = invocation.form == Form::Expression || invocation.form == Form::ProgramFile;
    // Only -i can reach this, since -e and -f give oneAnswer.
    if (formSet && !oneAnswer) return UsageError{"option '" + formOption + "' is not for --check"};
    if (oneAnswer && !request.answers.empty()) {
        return UsageError{"options '" + formOption + "' and '--answers' exclude each other"};
    }
    if (!oneAnswer && request.answers.empty()) {
        return UsageError{"--check needs an answer: -e, -f or --answers"};
    }
    if (invocation.files.empty() && request.data.empty()) {
        return UsageError{"--check needs tables: FILEs or --check-data folders"};
    }
    if (invocation.translation != Translation::None) {
        return UsageError{"'--sql' is not for --check"};
    }
    if (!invocation.resultFile.empty()) return UsageError{"'-o' is not for --check"};
    if (invocation.trace) return UsageError{"'--trace' is not for --check"};
    // One answer has no report to format; the --answers report takes csv or json only, and the
    // line after tests that.
    if (formatGiven && oneAnswer) {
        return UsageError{"'--format' is for the report of --answers (csv or json)"};
    }
    if (formatGiven && !request.json && invocation.format != OutputFormat::Csv) {
        return UsageError{"the report of --answers is csv or json"};
    }
    // Stored before the form is overwritten, as it is the only record left of -e versus -f;
    // check() uses it to decide whether the answer may come from "-".
    request.answerIsExpression = invocation.form == Form::Expression;
    invocation.form = Form::Check;
    return std::nullopt;
}

// Prints one help line: the names and the placeholder, padded to 22 columns, then the summary. "-o
// FILE" (7 characters) gets 15 spaces; a longer text gets none, only the two spaces before the
// summary.
void writeOptionForms(std::ostream& out, const Option& option) {
    std::string forms;
    for (std::string_view name : {option.shortName, option.longName}) {
        if (name.empty()) continue;
        if (!forms.empty()) forms += ", ";
        forms += std::string(name);
    }
    if (!option.value.empty()) forms += " " + std::string(option.value);
    out << "  " << forms;
    for (std::size_t width = forms.size(); width < 22; ++width) out << ' ';
    out << "  " << option.summary << '\n';
}

// Shown both after a usage error and in the help; the --check forms below are added only in the
// help.
const char kForms[] =
    "Usage: relam <input> <output>\n"
    "       relam -- <input> <output>\n"
    "       relam [options] -e PROGRAM [FILE...]\n"
    "       relam [options] -f PROGRAM_FILE [FILE...]\n"
    "       relam [options] -i [FILE...]\n"
    "       relam [options] INPUT\n";

// The forms of --check, which --help shows after the others.
const char kCheckForms[] =
    "       relam --check MODEL [options] (-e PROGRAM | -f PROGRAM_FILE) [FILE...]\n"
    "       relam --check MODEL [options] --answers DIR [FILE...]\n";

}  // namespace

// Argument lists that are empty or start with a FILE are taken in whole as the file form, without
// reading options. So `relam in -o` has "-o" as its output, and `relam x -e y` holds three FILEs.
std::variant<Invocation, UsageError> parseCommandLine(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0] == "-" || arguments[0].empty() ||
        arguments[0][0] != '-') {
        Invocation invocation;
        invocation.files = arguments;
        return invocation;
    }
    if (arguments[0] == "--") {
        // After a leading "--" exactly the input and the output must follow, so names that start
        // with '-' can be given.
        if (arguments.size() != 3) return UsageError{"'--' is followed by <input> and <output>"};
        Invocation invocation;
        invocation.files.assign(arguments.begin() + 1, arguments.end());
        return invocation;
    }
    return OptionReader(arguments).read();
}

void writeUsage(std::ostream& out, const std::string& problem) {
    // The problem comes first, then the short list of forms, then the pointer to --help.
    out << "relam: " << problem << '\n' << kForms << "Try 'relam --help' for more information.\n";
}

void writeHelp(std::ostream& out) {
    out << kFileFormUsage << '\n'
        << "(That is Hungarian for \"usage: program input output\", the file form below.)\n"
        << '\n'
        << "relam evaluates relational-algebra programs over tables.\n"
        << '\n'
        << kForms << kCheckForms << '\n'
        << "The file form reads <input> (line 1 the expression, then the tables) and writes a\n"
           "copy of it followed by the result table to <output>; \"\" names standard input or\n"
           "output, and '--' before them allows names that start with '-'. The other forms\n"
           "print only the result. A FILE is a relam input file (its first two lines are\n"
           "skipped, its tables loaded) or, when its name ends in .csv, a CSV file that\n"
           "becomes one table named after the file; when it ends in .db, .sqlite or .sqlite3,\n"
           "an SQLite database whose tables are read when the program names them; '-' is\n"
           "standard input. With --db URL the tables of a PostgreSQL server are read the same\n"
           "way, and --on-server runs the program's SQL on the server. An INPUT is a file\n"
           "of the file form: its line 1 is the program. Errors go to standard error, with\n"
           "exit status 1; a wrong command line exits with 2.\n"
           "\n"
           "--check compares an answer with the model answer MODEL over the FILEs' tables and\n"
           "each --check-data folder's (its *.csv and *.txt files): exit status 0 when they\n"
           "give the same result, 3 when they differ (with the smallest counterexample found),\n"
           "1 when either fails. --answers checks every *.ra and *.txt answer in DIR and\n"
           "reports one line each, as CSV or with --format json.\n"
        << '\n'
        << "Options:\n";
    // Loops over the same table that findOption searches, so every option that is accepted is also
    // listed.
    for (const Option& option : options()) writeOptionForms(out, option);
    out << '\n'
        << "Examples:\n"
           "  relam -e \"project[name](select[city = 'Paris'](suppliers))\" suppliers.csv\n"
           "  relam --format csv -o answer.csv -f query.ra parts.csv suppliers.csv\n"
           "  relam --check model.ra --answers class/ --format json parts.csv suppliers.csv\n";
}

}  // namespace relam::cli

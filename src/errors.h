#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exception.h"

// Every report that relam raises, one named constructor each: the class, the function and the
// reason of a failure are written here once, so that a search for a constructor's name finds
// every place that raises it. Each comment gives the reason text.
namespace errors {

// "Can't open file: '<name>'!", raised by the Scribe function `function`.
Exception cantOpenFile(const std::string& function, const std::string& name);
// "Can't write file: '<name>'!"
Exception cantWriteFile(const std::string& name);
// cantOpenFile raised while the input is read.
Exception cantOpenInput(const std::string& name);
// cantOpenFile raised while the result is saved.
Exception cantOpenResult(const std::string& name);

// Reading the input format (class Scribe).

// Why a table header line cannot be read.
enum class HeaderFault {
    NoOpeningParenthesis,  // "no '(' after the table name"
    NoClosingParenthesis,  // "no ')' at the end"
    TextAfterParenthesis,  // "text after ')'"
    EmptyAttribute,        // "an empty attribute"
    AttributeWithoutType,  // "an attribute without a type"
};
// "Malformed table header on line <line>: '<header>' (<fault>)!", where the header shows its
// first `shownBytes` bytes and "..." when it is longer.
Exception malformedHeader(std::size_t line, std::string_view header, std::size_t shownBytes,
                          HeaderFault fault);
// "Line <line> is longer than <N> MiB!" (or "<N> bytes!"), raised while the input is read.
Exception lineTooLong(std::size_t line, std::size_t bytes);

// Tables, rows, columns and the database.

// "This row cant be part of this table!": a row of another width than the table's.
Exception rowWidthMismatch();
// "No such row in this table!"
Exception noSuchRow();
// "No such Row in this table: '<name>'!": the table has no attribute of that name.
Exception noSuchAttribute(const std::string& name);
// "No element found at requested position.", raised by a column (and by a table for a row
// position outside it).
Exception columnPositionOutOfRange();
// "No element found at requested position.", raised by a row.
Exception rowPositionOutOfRange();
// "There is no table named: '<name>'!"
Exception noTableNamed(const std::string& name);
// noTableNamed, with advice for a person: the nearest of `tables` (did you mean), or the tables
// there are.
Exception noTableNamed(const std::string& name, const std::vector<std::string>& tables);
// "This row cant be part of this table!", with a person's reason naming the line, the table and
// both widths: "Line <line> has <found> values, table '<table>' has <expected> attributes!"
Exception rowWidthMismatchOnLine(std::size_t line, const std::string& table, std::size_t expected,
                                 std::size_t found);
// `e` raised while the FILE `file` of the workbench was read: a person's reason that names it,
// "<file>: <reason>".
Exception whileReading(const Exception& e, const std::string& file);

// The operators (class TableAction).

// The signatures that the operators' reports name, for the reports that several of them raise.
namespace signatures {
extern const char* const kUnion;
extern const char* const kMinus;
extern const char* const kDivide;
extern const char* const kCut;
extern const char* const kSelect;
extern const char* const kRenameAttributes;
extern const char* const kProjectInOrder;
extern const char* const kGroup;
extern const char* const kSort;
}  // namespace signatures

// "The result of <keyword> would have two attributes named '<name>'!", raised where attributes
// go by name alone (evaluationrules.h), with the advice to rename an operand.
Exception attributeNamedTwice(const std::string& keyword, const std::string& name);

// "The new schema isn't part of the table's schema.", raised by the projection.
Exception projectionRefused();
// "The schema of the two tables are missmatch."
Exception schemaMismatch(const char* function);
// schemaMismatch, with advice for a person: both schemas (`left` and `right` as written
// `(name type, ...)`) and, when not empty, the `renaming` ("rename[...]") of the right operand
// that would make them agree.
Exception schemaMismatch(const char* function, const std::string& keyword, const std::string& left,
                         const std::string& right, const std::string& renaming);
// "Unknown attribute: '<name>'!"
Exception unknownAttribute(const char* function, const std::string& name);
// unknownAttribute, with advice for a person: the nearest of the operand's `attributes` (did you
// mean) and all of them.
Exception unknownAttribute(const char* function, const std::string& name,
                           const std::vector<std::string>& attributes);
// "Out of memory!", as a run reports exhausted memory: a product with more rows than a table
// can count could never be held.
Exception productTooLarge();
// "Out of memory!" too: a union of bags with more rows than a table can count.
Exception bagTooLarge();

// "Invalid condition: '<text>'!", raised by the selection; for a person, with advice on the
// slips it shows (`&&`, `||`, `==`, double or curly quotes), placed at `line`, `column` of the
// program (line 0: a text of no known place). The person's report names the `token` that does
// not fit there and what was `expected`: "'<token>' does not fit at column <column>: expected
// <expected>." (or "The condition ends at column <column> where <expected> should follow." when
// `token` is empty) before the advice.
Exception invalidCondition(const std::string& text, const std::string& token,
                           const std::string& expected, int line, int column);
// invalidCondition for a "(" that is not closed at `line`, `column`: "The '(' at column
// <column> is not closed: a ')' should follow before the condition ends."
Exception unclosedConditionParenthesis(const std::string& text, int line, int column);
// "Expression nested too deeply (more than <N> levels): '<text>'!", raised by the selection
// (and by the operator of `function` for a computed column or aggregate).
Exception expressionTooDeep(const char* function, const std::string& text, int deepest);
// "Invalid expression: '<text>'!", raised by the operator of `function` for an item of a
// projection or an aggregate's argument that is not a value expression.
Exception invalidExpression(const char* function, const std::string& text);
// "Ambiguous attribute: '<name>'! Rename an operand to tell them apart."
Exception ambiguousAttribute(const std::string& name);

// Raised by the renaming of attributes:
// "Invalid renaming, expected 'old -> new' or 'new <- old': '<item>'!"
Exception invalidRenaming(const std::string& item);
// "No attribute to rename!"
Exception noAttributeToRename();
// "Invalid table name: '<name>'!", for a rename's new table name holding "(", ")", "," or "/",
// with how to rename by position or by name.
Exception invalidTableName(const std::string& name);
// "Invalid renaming: '<new>/<old>'!": the slash has no agreed direction, so both arrows are
// shown.
Exception renamingWithoutDirection(const std::string& left, const std::string& right);
// "Rename gives <given> names to the <width> attributes of the table!"
Exception positionalRenameWidth(std::size_t given, int width);
// "Attribute renamed twice: '<name>'!"
Exception attributeRenamedTwice(const std::string& name);
// "Duplicate attribute name: '<name>'!"
Exception duplicateAttributeName(const std::string& name);

// Raised by the projection in the order listed:
// "No attribute to project!"
Exception noAttributeToProject();
// "Attribute listed twice: '<name>'!"
Exception attributeListedTwice(const std::string& name);

// Raised by grouping:
// "Invalid aggregate, expected 'aggregate(attribute) -> name': '<item>'!"
Exception invalidAggregate(const std::string& item);
// "Unknown aggregate: '<function>'!"
Exception unknownAggregate(const std::string& function);
// "Only count takes '*': '<aggregate>'!"
Exception onlyCountTakesStar(const std::string& aggregate);
// "Missing attribute in: '<aggregate>'!"
Exception aggregateWithoutAttribute(const std::string& aggregate);
// "Not a number in <aggregate>: '<value>'!"
Exception notANumber(const std::string& aggregate, const std::string& value);
// "Missing ';' between the grouping attributes and the aggregates: '<parameter>'!"
Exception groupingWithoutSemicolon(const std::string& parameter);
// "Empty aggregate in: '<parameter>'!"
Exception emptyAggregate(const std::string& parameter);
// "Neither a grouping attribute nor an aggregate: '<parameter>'!"
Exception nothingToGroup(const std::string& parameter);
// "Empty grouping attribute in: '<parameter>'!"
Exception emptyGroupingAttribute(const std::string& parameter);
// "Duplicate output name: '<name>'!"
Exception duplicateOutputName(const std::string& name);

// Raised by sorting:
// "No sort key given!"
Exception noSortKey();
// "Empty sort key in: '<parameter>'!"
Exception emptySortKey(const std::string& parameter);

// Raised by limit: "The number of rows to keep must be a whole number, 0 or more: '<text>'!"
Exception invalidRowLimit(const std::string& text);

// Generated names.

// "Generated name longer than <limit> bytes! Rename an operand to shorten it.", raised when an
// operator qualifies attribute names.
Exception qualifiedNameTooLong(std::size_t limit);
// "Generated attribute names longer than <limit> bytes together! Rename an operand to shorten
// them."
Exception qualifiedNamesTooLong(std::size_t limit);
// The reason of qualifiedNameTooLong, raised when a result's name is spelled out.
Exception spelledNameTooLong(std::size_t limit);

// Expressions and their evaluation (class Solution).

// "Syntax error at <where>: <what>", where is "column N" or "line L, column N".
Exception syntaxError(const std::string& where, const std::string& what);
// syntaxError at the `token` that does not fit, with advice for a person when it is a slip of
// another language (&&, ||, ==) or a text in quotes that are not relam's (double, curly).
Exception syntaxErrorAtToken(const std::string& where, const std::string& what,
                             const std::string& token);
// syntaxError for a quoted text left open where a quote inside a text seems written once:
// advises writing it twice, as in `doubled` ("O''Brien").
Exception quoteWrittenOnce(const std::string& where, const std::string& what,
                           const std::string& doubled);
// "No database set!", raised while the expression is read.
Exception noDatabaseToInterpret();
// "No database set!", raised when the expression is to be evaluated.
Exception noDatabaseToExecute();
// "Cant execute Binary tree!": the expression gave no tree.
Exception cantExecuteTree();
// "Unknown command: '<keyword>'!"
Exception unknownCommand(const std::string& keyword);
// "Missing operand for command: '<keyword>'!"
Exception missingOperand(const std::string& keyword);

// Expression trees (classes Node<Type> and BinaryTree).

// "Left child allready exist!"
Exception leftChildExists();
// "Right child allready exist!"
Exception rightChildExists();
// "The node is streille!", raised when a left child is attached to a sterile node.
Exception sterileNodeLeft();
// "The node is streille!", raised when a right child is attached to a sterile node.
Exception sterileNodeRight();
// "Cant insert a node to a child of a null pointer.", raised by insertLeft.
Exception insertLeftOfNull();
// "Cant insert a node to a child of a null pointer.", raised by insertRight.
Exception insertRightOfNull();

// Reading CSV (class Csv). Records and lines count from 1; the header is record 1.

// "The quoted field opened on line <line> (record <record>) is not closed before the end of the
// input!"
Exception unclosedQuotedField(std::uint64_t line, std::size_t record);
// "Record <record> has text after the closing quote of a field on line <line>: only a comma or
// the end of the line may follow it!"
Exception textAfterClosingQuote(std::size_t record, std::uint64_t line);
// "Record <record> (line <line>) is longer than <bytes / 2^20> MiB!"
Exception csvRecordTooLong(std::size_t record, std::uint64_t line, std::size_t bytes);
// "Reading the input failed on line <line>!"
Exception csvReadFailed(std::uint64_t line);
// "Field <field> of the header (line <line>) is empty: every attribute needs a name!"
Exception emptyCsvHeaderField(std::size_t field, std::uint64_t line);
// "Field <field> of the header (line <line>) names the attribute '<name>' again, field
// <earlier> named it already!"
Exception repeatedCsvHeaderField(std::size_t field, std::uint64_t line, const std::string& name,
                                 std::size_t earlier);
// "The header (line <line>) has more than <most> fields!"
Exception csvHeaderTooWide(std::uint64_t line, std::size_t most);
// "The input is empty: its first record must name the attributes!"
Exception emptyCsvInput();
// "Record <record> (line <line>) has <fields> fields, the header has <width>!"
Exception csvRecordWidth(std::size_t record, std::uint64_t line, std::size_t fields,
                         std::size_t width);

// The shell (classes Shell, StatementReader and OutputFormat).

// "Unknown command: '<name>'! .help lists the commands."
Exception unknownShellCommand(const std::string& name);
// "The command <command> takes no argument, but was given '<argument>'!"
Exception commandTakesNoArgument(const std::string& command, const std::string& argument);
// "The command <command> needs an argument: <usage>!"
Exception commandNeedsArgument(const std::string& command, const std::string& usage);
// "The command .trace takes on or off, not '<setting>'!"
Exception badTraceSetting(const std::string& setting);
// "The command <command> takes on or off, not '<setting>'!"
Exception badSetting(const std::string& command, const std::string& setting);
// ".bags on" in a shell started with --basic, whose rewrites hold for sets only.
Exception bagsUnderBasic();
// "Unknown output format '<name>': the formats are <known>!"
Exception unknownOutputFormat(const std::string& name, const std::string& known);
// "The relam format cannot hold the attribute '<name>' (<why>): write the result with --format
// csv!", raised before anything is written.
Exception relamFormatCannotHoldName(const std::string& name, const std::string& why);
// "The relam format cannot hold the value of attribute '<attribute>' in row <row> (<why>): write
// the result with --format csv!", raised before anything is written.
Exception relamFormatCannotHoldValue(const std::string& attribute, std::size_t row,
                                     const std::string& why);

// The shell's input that cannot form a statement, reported with `reason`; the reasons follow.
Exception statementFault(const std::string& reason);
// "The quoted text opened at line <line>, column <column> is not closed at the end of the
// input!"
Exception unclosedQuote(int line, int column);
// "The '<opener>' opened at line <line>, column <column> is not closed at the end of the input!"
Exception unclosedOpener(char opener, int line, int column);
Exception unclosedComment(int line, int column);
// "The statement that starts at line <line>, column <column> spans more than <lines> lines: it
// is skipped!"
Exception statementTooManyLines(int line, int column, int lines);
// "The command (or "The statement") that starts at line <line>, column <column> is longer than
// <bytes> bytes: it is skipped!"
Exception inputItemTooLong(bool command, int line, int column, std::size_t bytes);

// The run itself (class System).

// "Out of memory!"
Exception outOfMemory();
// A failure of the standard library's own (its what() text as the reason), caught by the run.
Exception libraryFailure(const std::string& what);

// The workbench: the command-line forms that evaluate a program over FILEs, and the shell.

// "Can't name a table after file: '<name>'!": a CSV file named only ".csv".
Exception csvFileWithoutName(const std::string& file);
// "Table '<table>' of file '<file>' has the name of a table already loaded!"
Exception tableNameTaken(const std::string& file, const std::string& table);
// "The result file is an input file: '<name>'!": -o would replace what it reads.
Exception resultFileIsInput(const std::string& name);
// "Program file longer than <limit> bytes: '<name>'!"
Exception programFileTooLong(const std::string& name, std::size_t limit);
// "Can't read file: '<name>'!"
Exception cantReadFile(const std::string& function, const std::string& name);
// "The tree is <height> levels deep; pictures of it go <limit> deep at most!": --tree and
// --export, whose readers (LaTeX, a browser) refuse deep nestings.
Exception treeTooDeep(int height, int limit);

// The SQL translation. Class "Sql", function "std::string translateToSql(...)".
// "Can't write a <what> holding <holding> in SQL!"
Exception sqlUnwritableText(const std::string& what, const std::string& holding);
// "Can't write the table '<name>' in SQL: it has no attributes!"
Exception sqlTableWithoutAttributes(const std::string& name);
// "Can't write the table '<name>' in SQL: it has two attributes named '<attribute>'!"
Exception sqlRepeatedColumn(const std::string& name, const std::string& attribute);
// For tables read under their own names in an engine, whose names SQLite and DuckDB compare
// without letter case:
// "Can't read the tables '<first>' and '<second>' in SQL: their names differ only in letter
// case!"
Exception sqlTablesAlikeInCase(const std::string& first, const std::string& second);
// "Can't read the table '<name>' in SQL: its attributes '<first>' and '<second>' differ only in
// letter case!"
Exception sqlColumnsAlikeInCase(const std::string& name, const std::string& first,
                                const std::string& second);

// Checking answers against a model answer (class Check).

// The report of a program that the check ran, its reason led by whose program failed: "The
// answer failed: <reason>" or "The model answer failed: <reason>"; class and function kept.
Exception answerFailed(const Exception& cause);
Exception modelAnswerFailed(const Exception& cause);
// "Ran longer than the time limit of <seconds> s!"
Exception checkTimeExceeded(const std::string& seconds);
// "Needed more than the memory limit of <mib> MiB!"
Exception checkMemoryExceeded(std::size_t mib);
// "The run ended without a report (signal <signal>)!"
Exception checkRunEnded(int signal);
// "Can't read the folder of answers: '<name>'!"
Exception cantReadAnswers(const std::string& name);
// "Can't read the folder of a database: '<name>'!"
Exception cantReadDataFolder(const std::string& name);

// Databases as sources of tables: SQLite files (class "Sqlite") and PostgreSQL servers (class
// "Postgres"). A server's reasons never hold the password of the connection.

// "Can't read the SQLite file '<file>': <reason>!"
Exception sqliteFileUnreadable(const std::string& file, const std::string& reason);
// "Can't connect to the database server: <reason>"
Exception serverUnreachable(const std::string& reason);
// "The database server failed: <reason>"
Exception serverFailed(const std::string& reason);
// "Table '<name>' is not on the database server: with --on-server every table the program
// reads must be one of the server's!"
Exception tableNotOnServer(const std::string& name);

// Warnings, which the forms that talk with a person show and which leave the answer as it is.
// Each is told to the warning sink of the rules in force (evaluationrules.h) and does nothing
// when none listens; warningsWanted() tells an operator whether looking for them is worth it.

bool warningsWanted();

// A value that an operator compared: its text, and where it came from: the attribute and the
// row (counted from 1) of the operand that holds it, or, for a constant of a condition, an empty
// attribute.
struct ComparedValue {
    std::string_view text;
    std::string_view attribute;
    long long row = 0;
};
// "<operation> compares as texts, not as numbers: '<text>' (<attribute>, row <row>) is not a
// number but '<number>' (<attribute>, row <row>) is", a constant shown as "the constant '<t>'";
// a long value is cut, and a control character shown as '?', so that the warning is one line.
void warnComparedAsText(std::string_view operation, const ComparedValue& text,
                        const ComparedValue& number);
// "<operation> matches the attribute '<name>' by its name, though it is <leftType> in <left>
// and <rightType> in <right>: the result keeps <leftType>"
void warnTypeLabelsDiffer(std::string_view operation, std::string_view name,
                          std::string_view leftType, std::string_view left,
                          std::string_view rightType, std::string_view right);
// Warnings of a computed value that came out NULL, each shown once per kind in a run (once per
// statement in the shell), naming the first expression and value that met it, so that a
// million rows make one line:
// "'<value>' is not a number in <expression>: the value is NULL"
void warnNotANumberInArithmetic(std::string_view expression, std::string_view value);
// "division by zero in <expression>: the value is NULL"
void warnDivisionByZero(std::string_view expression);
// "a number of more than <digits> digits in <expression>: the value is NULL"
void warnNumberTooLong(std::string_view expression, std::size_t digits);

}  // namespace errors

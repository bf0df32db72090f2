/*
 * Builds every Exception the program reports, grouped by the part of the program that raises it:
 * file loading, tables, operators, generated names, expressions, trees, CSV, the shell, the
 * workbench, SQL, answer checking and database sources. Each builder fills an Exception with a
 * source tag, the text of a function signature and a message; many then attach a person-facing
 * reason and advice through withPersonReport, and the condition errors also attach a place through
 * placedAt. Helpers in unnamed namespaces keep the wording shared: quotedAtEnd, listed, didYouMean
 * and slipAdvice. The warning functions at the end do not throw; they pass text to the sink held
 * in evaluationRules().warnings and build nothing when no sink is set.
 */
#include "errors.h"

#include "evaluationrules.h"
#include "nearestname.h"

namespace errors {

// Shared by cantOpenInput and cantOpenResult, which differ only in the function text they pass:
// load for input and save for the result.
Exception cantOpenFile(const std::string& function, const std::string& name) {
    return Exception("Scribe", function, "Can't open file: '" + name + "'!");
}

// Always names save as the function, whatever writer failed, because the result is written through
// that path.
Exception cantWriteFile(const std::string& name) {
    return Exception("Scribe", "void save(std::string)", "Can't write file: '" + name + "'!");
}

Exception cantOpenInput(const std::string& name) {
    return cantOpenFile("void load(std::string)", name);
}

Exception cantOpenResult(const std::string& name) {
    return cantOpenFile("void save(std::string)", name);
}

// Reading the input format.

namespace {

// Maps each HeaderFault to the phrase shown in parentheses. AttributeWithoutType breaks out of the
// switch to the final return, and that return also covers any value that no case names.
const char* headerFaultText(HeaderFault fault) {
    switch (fault) {
        case HeaderFault::NoOpeningParenthesis:
            return "no '(' after the table name";
        case HeaderFault::NoClosingParenthesis:
            return "no ')' at the end";
        case HeaderFault::TextAfterParenthesis:
            return "text after ')'";
        case HeaderFault::EmptyAttribute:
            return "an empty attribute";
        case HeaderFault::AttributeWithoutType:
            break;
    }
    return "an attribute without a type";
}

}  // namespace

// Shows at most shownBytes bytes of the header and adds "..." when it is cut. For a 50-byte header
// with shownBytes 30, the report quotes the first 30 bytes followed by "...".
Exception malformedHeader(std::size_t line, std::string_view header, std::size_t shownBytes,
                          HeaderFault fault) {
    std::string shown(header.substr(0, shownBytes));
    if (header.size() > shownBytes) shown += "...";
    return Exception("Scribe", "void load(std::string)",
                     "Malformed table header on line " + std::to_string(line) + ": '" + shown +
                         "' (" + headerFaultText(fault) + ")!");
}

Exception lineTooLong(std::size_t line, std::size_t bytes) {
    // States the limit in MiB only when it is a whole number of MiB. For 16777216 bytes (16 << 20)
    // this gives "16 MiB"; for 1000 bytes it gives "1000 bytes".
    std::string limit = bytes % (std::size_t{1} << 20) == 0 ? std::to_string(bytes >> 20) + " MiB"
                                                            : std::to_string(bytes) + " bytes";
    return Exception("Scribe", "void load(std::string)",
                     "Line " + std::to_string(line) + " is longer than " + limit + "!");
}

// Tables, rows, columns and the database.

namespace {

// One message, shared by the Column and Row position errors so that both read alike.
const char kNoElement[] = "No element found at requested position.";

}  // namespace

Exception rowWidthMismatch() {
    return Exception("Table", "void setRow(Row&)", "This row cant be part of this table!");
}

Exception noSuchRow() {
    return Exception("Table", "Row getRow(int)", "No such row in this table!");
}

Exception noSuchAttribute(const std::string& name) {
    return Exception("Table", "Data getElementAt(int, std::string) const",
                     "No such Row in this table: '" + name + "'!");
}

Exception columnPositionOutOfRange() {
    return Exception("Column", "Data& operator[](int)", kNoElement);
}

Exception rowPositionOutOfRange() {
    return Exception("Row", "Data& getElementAt(int)", kNoElement);
}

// The plain form; the overload below that takes the loaded table names starts from it and adds
// advice.
Exception noTableNamed(const std::string& name) {
    return Exception("Database", "const Table& getTableNamed(std::string)",
                     "There is no table named: '" + name + "'!");
}

namespace {

// At most this many names are listed in advice; the rest are counted.
constexpr std::size_t kMostListed = 20;

// Joins up to kMostListed names with ", " and counts the rest. With 23 names it lists the first 20
// and appends " and 3 more"; with no names it returns an empty string.
std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < kMostListed; ++i) {
        if (i > 0) text += ", ";
        text += names[i];
    }
    if (names.size() > kMostListed)
        text += " and " + std::to_string(names.size() - kMostListed) + " more";
    return text;
}

// An empty result from nearestName means that no candidate is close enough, so no advice is given.
std::string didYouMean(const std::string& name, const std::vector<std::string>& candidates) {
    const std::string nearest = nearestName(name, candidates);
    return nearest.empty() ? std::string() : "Did you mean '" + nearest + "'?\n";
}

}  // namespace

// The advice is chosen in order: a near name if there is one; otherwise "No table is loaded." when
// the list is empty; otherwise the full list of table names.
Exception noTableNamed(const std::string& name, const std::vector<std::string>& tables) {
    std::string advice = didYouMean(name, tables);
    if (advice.empty())
        advice =
            tables.empty() ? "No table is loaded.\n" : "The tables are: " + listed(tables) + ".\n";
    return noTableNamed(name).withPersonReport("", advice);
}

Exception rowWidthMismatchOnLine(std::size_t line, const std::string& table, std::size_t expected,
                                 std::size_t found) {
    return rowWidthMismatch().withPersonReport(
        "Line " + std::to_string(line) + " has " + std::to_string(found) +
            (found == 1 ? " value" : " values") + ", table '" + table + "' has " +
            std::to_string(expected) + (expected == 1 ? " attribute!" : " attributes!"),
        "");
}

// Puts the file name in front of the cause's person reason, giving "file: reason", and passes
// empty advice.
Exception whileReading(const Exception& e, const std::string& file) {
    return e.withPersonReport(file + ": " + e.getPersonReason(), "");
}

// The operators.

namespace signatures {
// These signature texts name the operator in reports. unknownAttribute compares kSelect by
// address, so callers must pass these constants themselves, not equal copies of the text.
const char* const kUnion = "Table uni(const Table&, const Table&, bool = true)";
const char* const kMinus = "Table minus(const Table&, const Table&, bool = true)";
const char* const kDivide = "Table divide(const Table&, const Table&, bool = true)";
const char* const kCut = "Table cut(const Table&, const Table&, bool = true)";
const char* const kSelect = "Table select(const Table&, std::string, bool = true)";
const char* const kRenameAttributes =
    "Table renameAttributes(const Table&, std::string, bool = true)";
const char* const kProjectInOrder = "Table projectInOrder(const Table&, std::string, bool = true)";
const char* const kGroup = "Table group(const Table&, std::string, bool = true)";
const char* const kSort = "Table sort(const Table&, std::string, bool = true)";
}  // namespace signatures

namespace {

// Every operator error carries the source tag "TableAction".
Exception operatorError(const char* function, const std::string& reason) {
    return Exception("TableAction", function, reason);
}

// `text` in single quotes and the "!" that ends a reason.
std::string quotedAtEnd(const std::string& text) {
    return "'" + text + "'!";
}

}  // namespace

// The function text is given inline here, because no signatures constant exists for this operator.
Exception projectionRefused() {
    return operatorError("Table pro(const Table&, std::list<std::string>&, bool = true)",
                         "The new schema isn't part of the table's schema.");
}

Exception schemaMismatch(const char* function) {
    return operatorError(function, "The schema of the two tables are missmatch.");
}

// The advice names what each operand has, in the form the caller passes as left and right. The
// renaming hint is added only when the caller found a renaming that makes the schemas agree, and
// passes an empty string otherwise.
Exception schemaMismatch(const char* function, const std::string& keyword, const std::string& left,
                         const std::string& right, const std::string& renaming) {
    std::string advice =
        "The left operand of " + keyword + " has " + left + ",\nthe right one has " + right + ".\n";
    if (!renaming.empty())
        advice += "Writing the right one as " + renaming + "(...) would make them agree.\n";
    return schemaMismatch(function).withPersonReport(
        "The operands of " + keyword + " have different schemas!", advice);
}

Exception unknownAttribute(const char* function, const std::string& name) {
    return operatorError(function, "Unknown attribute: " + quotedAtEnd(name));
}

// The advice is built in steps. First comes a near attribute name. A name that starts with a
// double or curly quote replaces it with quoting advice. If the advice is still empty, and the
// operator is select, a hint about quoting values is used. The list of the operand's attributes is
// always appended.
Exception unknownAttribute(const char* function, const std::string& name,
                           const std::vector<std::string>& attributes) {
    std::string advice = didYouMean(name, attributes);
    // A text in the wrong quotes reads as a name.
    for (const char* quote : {"\"", "\u2018", "\u201c"}) {
        // rfind(quote, 0) == 0 is true only when name starts with quote. The three quotes differ
        // in their first byte, so at most one of them can match.
        if (name.rfind(quote, 0) == 0) {
            advice = "Texts are written in single quotes: 'Paris'";
            advice +=
                quote[0] == '"' ? ".\n" : "; curly quotes (pasted from slides?) are not quotes.\n";
        }
    }
    // A condition compares with values too: a bare word that is no attribute may be a text
    // whose quotes were forgotten (or, in the textbook notation, written double).
    if (advice.empty() && function == signatures::kSelect && !name.empty())
        advice = "If " + name + " is a value, write it in single quotes: '" + name + "'.\n";
    return unknownAttribute(function, name)
        .withPersonReport("", advice + "The operand's attributes are: " + listed(attributes) + ".");
}

// Both size limits are reported as running out of memory, so the person sees the same report
// either way.
Exception productTooLarge() {
    return outOfMemory();
}

Exception bagTooLarge() {
    return outOfMemory();
}

namespace {

// Advice on the slips in a condition's text: other languages' operators, and texts in quotes
// that are not relam's; empty when the text shows none.
std::string slipAdvice(const std::string& text) {
    struct Slip {
        const char* shows;
        const char* advice;
    };
    // Each entry pairs a fragment to look for with the advice it triggers. The four curly-quote
    // entries share one advice text.
    static const Slip kSlips[] = {
        {"&&", "Conditions are joined with and, not &&: a > 1 and b < 2.\n"},
        {"||", "Conditions are joined with or, not ||: a = 1 or a = 2.\n"},
        {"===", "Values are compared with a single =: city = 'Paris'.\n"},
        {"\"", "Texts are written in single quotes: city = 'Paris'.\n"},
        {"\u2018", "Curly quotes (pasted from slides?) are not quotes: type 'Paris'.\n"},
        {"\u2019", "Curly quotes (pasted from slides?) are not quotes: type 'Paris'.\n"},
        {"\u201c", "Curly quotes (pasted from slides?) are not quotes: type 'Paris'.\n"},
        {"\u201d", "Curly quotes (pasted from slides?) are not quotes: type 'Paris'.\n"},
    };
    std::string advice;
    // Entries are checked in table order. An advice text already in the result is not added again,
    // so a text holding both ‘ and ’ gets the curly-quote advice once.
    for (const Slip& slip : kSlips) {
        if (text.find(slip.shows) != std::string::npos &&
            advice.find(slip.advice) == std::string::npos)
            advice += slip.advice;
    }
    return advice;
}

// Advice on the slips a condition's text shows, or on what a condition is when it shows none.
std::string conditionAdvice(const std::string& text) {
    std::string advice = slipAdvice(text);
    if (advice.empty())
        advice =
            "A condition compares attributes and values (= != <> < <= > >=, is null), joined "
            "by and, or, not and parentheses: city = 'Paris' and not (qty < 10).\n";
    return advice;
}

// " at column C", or " at line L, column C" past the first line; nothing for a text of no
// known place.
std::string placeText(int line, int column) {
    if (line < 1) return std::string();
    return (line > 1 ? " at line " + std::to_string(line) + ", column " : " at column ") +
           std::to_string(column);
}

}  // namespace

Exception invalidCondition(const std::string& text, const std::string& token,
                           const std::string& expected, int line, int column) {
    // An empty token means the condition ran out before what was expected. A token that is present
    // is quoted as the part that does not fit.
    const std::string misfit = token.empty()
                                   ? "The condition ends" + placeText(line, column) + " where " +
                                         expected + " should follow.\n"
                                   : "'" + token + "' does not fit" + placeText(line, column) +
                                         ": expected " + expected + ".\n";
    // The short reason quotes the whole condition. The person report adds the misfit and the slip
    // advice, and placedAt records line and column for pointing at the spot.
    return operatorError(signatures::kSelect, "Invalid condition: " + quotedAtEnd(text))
        .withPersonReport("", misfit + conditionAdvice(text))
        .placedAt(line, column);
}

// The line and column are those of the '(' that is left open, not the end of the condition.
Exception unclosedConditionParenthesis(const std::string& text, int line, int column) {
    return operatorError(signatures::kSelect, "Invalid condition: " + quotedAtEnd(text))
        .withPersonReport("", "The '('" + placeText(line, column) +
                                  " is not closed: a ')' should follow before the condition "
                                  "ends.\n" +
                                  conditionAdvice(text))
        .placedAt(line, column);
}

// Raised while the tree is evaluated, which is why the function text names evaluateTree rather
// than an operator signature.
Exception attributeNamedTwice(const std::string& keyword, const std::string& name) {
    return operatorError(
               "Evaluated evaluateTree(...)",
               "The result of " + keyword + " would have two attributes named " + quotedAtEnd(name))
        .withPersonReport("",
                          "Its operands have one name: rename one of them first, as in "
                          "rename[T](S).\n");
}

// deepest is the nesting limit that was exceeded, and the report shows it as "more than deepest
// levels".
Exception expressionTooDeep(const char* function, const std::string& text, int deepest) {
    return operatorError(function, "Expression nested too deeply (more than " +
                                       std::to_string(deepest) + " levels): " + quotedAtEnd(text));
}

Exception invalidExpression(const char* function, const std::string& text) {
    return operatorError(function, "Invalid expression: " + quotedAtEnd(text))
        .withPersonReport(
            "",
            "A value is an attribute, a number, a text in single quotes, or them combined "
            "with + - * / % || and lower upper length substr abs round coalesce: "
            "credits * 2 -> double_credits.\n");
}

// Reported under select, with the remedy (renaming an operand) written into the reason itself.
Exception ambiguousAttribute(const std::string& name) {
    return operatorError(signatures::kSelect, "Ambiguous attribute: " + quotedAtEnd(name) +
                                                  " Rename an operand to tell them apart.");
}

Exception invalidRenaming(const std::string& item) {
    return operatorError(
        signatures::kRenameAttributes,
        "Invalid renaming, expected 'old -> new' or 'new <- old': " + quotedAtEnd(item));
}

Exception noAttributeToRename() {
    return operatorError(signatures::kRenameAttributes, "No attribute to rename!");
}

Exception invalidTableName(const std::string& name) {
    return operatorError(signatures::kRenameAttributes,
                         "Invalid table name: " + quotedAtEnd(name) +
                             " A new table name holds no '(', ')', ',' or '/': write 'T(x, y)' to "
                             "rename the table and its attributes in order, or 'a -> x' to "
                             "rename an attribute.");
}

// Spells out both directions. With left "x" and right "y", it offers "y -> x" or "x <- y" to
// rename y to x, and "x -> y" to rename x to y.
Exception renamingWithoutDirection(const std::string& left, const std::string& right) {
    return operatorError(signatures::kRenameAttributes,
                         "Invalid renaming: " + quotedAtEnd(left + "/" + right) +
                             " The slash has no agreed direction: write '" + right + " -> " + left +
                             "' (or '" + left + " <- " + right + "') to rename " + right + " to " +
                             left + ", or '" + left + " -> " + right + "' to rename " + left +
                             " to " + right + ".");
}

// given is the count of names written, and width is the number of attributes the table has.
Exception positionalRenameWidth(std::size_t given, int width) {
    return operatorError(signatures::kRenameAttributes,
                         "Rename gives " + std::to_string(given) + " names to the " +
                             std::to_string(width) + " attributes of the table!");
}

Exception attributeRenamedTwice(const std::string& name) {
    return operatorError(signatures::kRenameAttributes,
                         "Attribute renamed twice: " + quotedAtEnd(name));
}

Exception duplicateAttributeName(const std::string& name) {
    return operatorError(signatures::kRenameAttributes,
                         "Duplicate attribute name: " + quotedAtEnd(name));
}

Exception noAttributeToProject() {
    return operatorError(signatures::kProjectInOrder, "No attribute to project!");
}

Exception attributeListedTwice(const std::string& name) {
    return operatorError(signatures::kProjectInOrder,
                         "Attribute listed twice: " + quotedAtEnd(name));
}

// The group errors below all use the kGroup signature. Each quotes the faulty item or the whole
// parameter so the person can find it.
Exception invalidAggregate(const std::string& item) {
    return operatorError(
        signatures::kGroup,
        "Invalid aggregate, expected 'aggregate(attribute) -> name': " + quotedAtEnd(item));
}

Exception unknownAggregate(const std::string& function) {
    return operatorError(signatures::kGroup, "Unknown aggregate: " + quotedAtEnd(function));
}

Exception onlyCountTakesStar(const std::string& aggregate) {
    return operatorError(signatures::kGroup, "Only count takes '*': " + quotedAtEnd(aggregate));
}

Exception aggregateWithoutAttribute(const std::string& aggregate) {
    return operatorError(signatures::kGroup, "Missing attribute in: " + quotedAtEnd(aggregate));
}

Exception notANumber(const std::string& aggregate, const std::string& value) {
    return operatorError(signatures::kGroup,
                         "Not a number in " + aggregate + ": " + quotedAtEnd(value));
}

Exception groupingWithoutSemicolon(const std::string& parameter) {
    return operatorError(signatures::kGroup,
                         "Missing ';' between the grouping attributes and the aggregates: " +
                             quotedAtEnd(parameter));
}

Exception emptyAggregate(const std::string& parameter) {
    return operatorError(signatures::kGroup, "Empty aggregate in: " + quotedAtEnd(parameter));
}

Exception nothingToGroup(const std::string& parameter) {
    return operatorError(signatures::kGroup, "Neither a grouping attribute nor an aggregate: " +
                                                 quotedAtEnd(parameter));
}

Exception emptyGroupingAttribute(const std::string& parameter) {
    return operatorError(signatures::kGroup,
                         "Empty grouping attribute in: " + quotedAtEnd(parameter));
}

Exception duplicateOutputName(const std::string& name) {
    return operatorError(signatures::kGroup, "Duplicate output name: " + quotedAtEnd(name));
}

Exception noSortKey() {
    return operatorError(signatures::kSort, "No sort key given!");
}

Exception emptySortKey(const std::string& parameter) {
    return operatorError(signatures::kSort, "Empty sort key in: " + quotedAtEnd(parameter));
}

// Reports the text as written, for any limit that is not a whole number of 0 or more.
Exception invalidRowLimit(const std::string& text) {
    return operatorError(
        "Table limit(const Table&, std::size_t)",
        "The number of rows to keep must be a whole number, 0 or more: " + quotedAtEnd(text));
}

// Generated names.

namespace {

// The same wording is used for qualified names and for spelled result names; only the source and
// function differ.
std::string nameTooLong(std::size_t limit) {
    return "Generated name longer than " + std::to_string(limit) +
           " bytes! Rename an operand to shorten it.";
}

const char kQualifiedSchema[] = "Attributes qualifiedSchema(const Table&, const Table&)";

}  // namespace

Exception qualifiedNameTooLong(std::size_t limit) {
    return operatorError(kQualifiedSchema, nameTooLong(limit));
}

// Unlike qualifiedNameTooLong, the limit here applies to the generated names together, not to one
// name.
Exception qualifiedNamesTooLong(std::size_t limit) {
    return operatorError(kQualifiedSchema,
                         "Generated attribute names longer than " + std::to_string(limit) +
                             " bytes together! Rename an operand to shorten them.");
}

Exception spelledNameTooLong(std::size_t limit) {
    return Exception("ResultNames", "std::string spell(int) const", nameTooLong(limit));
}

// Expressions and their evaluation.

namespace {

// These texts are shared by the interpreter and executor errors below, all under the source
// "Solution".
const char kInterpret[] = "void interpret(std::string)";
const char kExecuteTree[] = "Table execute(Node<NodeType>*)";
const char kNoDatabase[] = "No database set!";

}  // namespace

// where and what are written after "Syntax error at", so where should read as a place.
Exception syntaxError(const std::string& where, const std::string& what) {
    return Exception("Solution", kInterpret, "Syntax error at " + where + ": " + what);
}

// The advice is taken from the offending token alone. It is empty when the token shows none of the
// slips in kSlips.
Exception syntaxErrorAtToken(const std::string& where, const std::string& what,
                             const std::string& token) {
    return syntaxError(where, what).withPersonReport("", slipAdvice(token));
}

// doubled is shown as the example of how the quote should be written inside the text.
Exception quoteWrittenOnce(const std::string& where, const std::string& what,
                           const std::string& doubled) {
    return syntaxError(where, what)
        .withPersonReport("", "A quote inside a text is written twice: '" + doubled + "'.\n");
}

Exception noDatabaseToInterpret() {
    return Exception("Solution", kInterpret, kNoDatabase);
}

Exception noDatabaseToExecute() {
    return Exception("Solution", "void execute()", kNoDatabase);
}

Exception cantExecuteTree() {
    return Exception("Solution", "void execute()", "Cant execute Binary tree!");
}

// unknownCommand and missingOperand both name execute as the function, since both come from
// walking the tree.
Exception unknownCommand(const std::string& keyword) {
    return Exception("Solution", kExecuteTree, "Unknown command: " + quotedAtEnd(keyword));
}

Exception missingOperand(const std::string& keyword) {
    return Exception("Solution", kExecuteTree,
                     "Missing operand for command: " + quotedAtEnd(keyword));
}

// Expression trees.

namespace {

// Shared by the four Node errors below, which differ only in the side and the reason.
const char kSetLeftChild[] = "void setLeftChild(Node*)";
const char kSetRightChild[] = "void setRightChild(Node*)";
const char kSterile[] = "The node is streille!";
const char kNullParent[] = "Cant insert a node to a child of a null pointer.";

}  // namespace

Exception leftChildExists() {
    return Exception("Node<Type>", kSetLeftChild, "Left child allready exist!");
}

Exception rightChildExists() {
    return Exception("Node<Type>", kSetRightChild, "Right child allready exist!");
}

Exception sterileNodeLeft() {
    return Exception("Node<Type>", kSetLeftChild, kSterile);
}

Exception sterileNodeRight() {
    return Exception("Node<Type>", kSetRightChild, kSterile);
}

Exception insertLeftOfNull() {
    return Exception("BinaryTree", "Node<Type>* insertLeft(Node<Type>*, Type)", kNullParent);
}

Exception insertRightOfNull() {
    return Exception("BinaryTree", "Node<Type>* insertRight(Node<Type>*, Type)", kNullParent);
}

// Reading CSV.

namespace {

// Every CSV error carries the readCsv signature, so only the reason tells them apart.
Exception csvError(const std::string& reason) {
    return Exception("Csv", "Table readCsv(std::istream&, const std::string&)", reason);
}

// Numbers the header field for the person, together with the line where the header stands.
std::string headerField(std::size_t field, std::uint64_t line) {
    return "Field " + std::to_string(field) + " of the header (line " + std::to_string(line) + ")";
}

}  // namespace

// The argument order differs between these builders: this one takes line then record, while
// textAfterClosingQuote takes record then line.
Exception unclosedQuotedField(std::uint64_t line, std::size_t record) {
    return csvError("The quoted field opened on line " + std::to_string(line) + " (record " +
                    std::to_string(record) + ") is not closed before the end of the input!");
}

Exception textAfterClosingQuote(std::size_t record, std::uint64_t line) {
    return csvError("Record " + std::to_string(record) +
                    " has text after the closing quote of a field on line " + std::to_string(line) +
                    ": only a comma or the end of the line may follow it!");
}

// The limit is printed in whole MiB, shifted down by 20 bits, so a limit of 16 << 20 bytes shows
// as "16 MiB".
Exception csvRecordTooLong(std::size_t record, std::uint64_t line, std::size_t bytes) {
    return csvError("Record " + std::to_string(record) + " (line " + std::to_string(line) +
                    ") is longer than " + std::to_string(bytes >> 20) + " MiB!");
}

Exception csvReadFailed(std::uint64_t line) {
    return csvError("Reading the input failed on line " + std::to_string(line) + "!");
}

Exception emptyCsvHeaderField(std::size_t field, std::uint64_t line) {
    return csvError(headerField(field, line) + " is empty: every attribute needs a name!");
}

Exception repeatedCsvHeaderField(std::size_t field, std::uint64_t line, const std::string& name,
                                 std::size_t earlier) {
    return csvError(headerField(field, line) + " names the attribute '" + name + "' again, field " +
                    std::to_string(earlier) + " named it already!");
}

Exception csvHeaderTooWide(std::uint64_t line, std::size_t most) {
    return csvError("The header (line " + std::to_string(line) + ") has more than " +
                    std::to_string(most) + " fields!");
}

Exception emptyCsvInput() {
    return csvError("The input is empty: its first record must name the attributes!");
}

Exception csvRecordWidth(std::size_t record, std::uint64_t line, std::size_t fields,
                         std::size_t width) {
    return csvError("Record " + std::to_string(record) + " (line " + std::to_string(line) +
                    ") has " + std::to_string(fields) + " fields, the header has " +
                    std::to_string(width) + "!");
}

// The shell.

namespace {

// Every shell command error names runCommand as its function.
Exception shellCommandError(const std::string& reason) {
    return Exception("Shell", "void Shell::runCommand(const std::string&)", reason);
}

// Formats a place as "line L, column C" for the StatementReader messages.
std::string position(int line, int column) {
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

Exception unknownShellCommand(const std::string& name) {
    return shellCommandError("Unknown command: '" + name + "'! .help lists the commands.");
}

Exception commandTakesNoArgument(const std::string& command, const std::string& argument) {
    return shellCommandError("The command " + command + " takes no argument, but was given " +
                             quotedAtEnd(argument));
}

Exception commandNeedsArgument(const std::string& command, const std::string& usage) {
    return shellCommandError("The command " + command + " needs an argument: " + usage + "!");
}

// Uses the same wording as the other on/off settings, with the command name ".trace".
Exception badTraceSetting(const std::string& setting) {
    return badSetting(".trace", setting);
}

// The reason for refusing bags under --basic is part of the message itself.
Exception bagsUnderBasic() {
    return shellCommandError(
        "The command .bags on is refused: --basic rewrites the operators as sets allow, not "
        "bags!");
}

// Other commands that take on or off reach this through their own names, as badTraceSetting does.
Exception badSetting(const std::string& command, const std::string& setting) {
    return shellCommandError("The command " + command + " takes on or off, not " +
                             quotedAtEnd(setting));
}

// known is the caller's list of format names, shown as it is given.
Exception unknownOutputFormat(const std::string& name, const std::string& known) {
    return Exception("OutputFormat", "OutputFormat outputFormatNamed(const std::string&)",
                     "Unknown output format '" + name + "': the formats are " + known + "!");
}

// Both relam-format errors point to --format csv as the way to write such a result.
Exception relamFormatCannotHoldName(const std::string& name, const std::string& why) {
    return Exception("OutputFormat", "void writeTable(std::ostream&, const Table&)",
                     "The relam format cannot hold the attribute '" + name + "' (" + why +
                         "): write the result with --format csv!");
}

Exception relamFormatCannotHoldValue(const std::string& attribute, std::size_t row,
                                     const std::string& why) {
    return Exception("OutputFormat", "void writeTable(std::ostream&, const Table&)",
                     "The relam format cannot hold the value of attribute '" + attribute +
                         "' in row " + std::to_string(row) + " (" + why +
                         "): write the result with --format csv!");
}

// Every fault of reading statements names feed as its function.
Exception statementFault(const std::string& reason) {
    return Exception("StatementReader", "void StatementReader::feed(std::string_view)", reason);
}

Exception unclosedQuote(int line, int column) {
    return statementFault("The quoted text opened at " + position(line, column) +
                          " is not closed at the end of the input!");
}

// The opener is the bracket character itself, placed inside the quotes of the message.
Exception unclosedOpener(char opener, int line, int column) {
    return statementFault(std::string("The '") + opener + "' opened at " + position(line, column) +
                          " is not closed at the end of the input!");
}

Exception unclosedComment(int line, int column) {
    return statementFault("The comment opened at " + position(line, column) +
                          " is not closed at the end of the input!");
}

Exception statementTooManyLines(int line, int column, int lines) {
    return statementFault("The statement that starts at " + position(line, column) +
                          " spans more than " + std::to_string(lines) + " lines: it is skipped!");
}

// command chooses whether the item is called a command or a statement; otherwise the wording is
// the same.
Exception inputItemTooLong(bool command, int line, int column, std::size_t bytes) {
    return statementFault(std::string(command ? "The command" : "The statement") +
                          " that starts at " + position(line, column) + " is longer than " +
                          std::to_string(bytes) + " bytes: it is skipped!");
}

// The run itself.

Exception outOfMemory() {
    // Tagged as coming from main under the source "System"; productTooLarge and bagTooLarge use it
    // too.
    return Exception("System", "int main(int, char**)", "Out of memory!");
}

// Passes the library's own text through unchanged as the message.
Exception libraryFailure(const std::string& what) {
    return Exception("System", "int main(int, char**)", what);
}

// The workbench.

namespace {
const char kWorkbench[] = "Workbench";
}  // namespace

// Raised when a table name cannot be formed from the name of the file.
Exception csvFileWithoutName(const std::string& file) {
    return Exception(kWorkbench, "void loadTableFile(const std::string&)",
                     "Can't name a table after file: '" + file + "'!");
}

Exception tableNameTaken(const std::string& file, const std::string& table) {
    return Exception(
        kWorkbench, "void loadTableFile(const std::string&)",
        "Table '" + table + "' of file '" + file + "' has the name of a table already loaded!");
}

// Refuses to write the result over a file that the same run reads as input.
Exception resultFileIsInput(const std::string& name) {
    return Exception(kWorkbench, "int runWorkbench(const Invocation&)",
                     "The result file is an input file: '" + name + "'!");
}

// limit is printed in bytes, which is how kMaxProgramBytes is expressed.
Exception programFileTooLong(const std::string& name, std::size_t limit) {
    return Exception(
        kWorkbench, "std::string readProgramFile(const std::string&)",
        "Program file longer than " + std::to_string(limit) + " bytes: '" + name + "'!");
}

// function lets each reader name itself in the report.
Exception cantReadFile(const std::string& function, const std::string& name) {
    return Exception(kWorkbench, function, "Can't read file: '" + name + "'!");
}

// height is the depth of the tree; limit is the deepest picture that is drawn.
Exception treeTooDeep(int height, int limit) {
    return Exception(kWorkbench, "Explanation explainProgram(const Program&, Database&)",
                     "The tree is " + std::to_string(height) + " levels deep; pictures of it go " +
                         std::to_string(limit) + " deep at most!");
}

// The SQL translation.

namespace {
// Shared by every SQL translation error under the source "Sql".
const char* const kSqlFunction = "std::string translateToSql(...)";
}  // namespace

// what names the kind of item and holding names what it contains, and both are put into the
// sentence as given.
Exception sqlUnwritableText(const std::string& what, const std::string& holding) {
    return Exception("Sql", kSqlFunction,
                     "Can't write a " + what + " holding " + holding + " in SQL!");
}

Exception sqlTableWithoutAttributes(const std::string& name) {
    return Exception("Sql", kSqlFunction,
                     "Can't write the table '" + name + "' in SQL: it has no attributes!");
}

Exception sqlRepeatedColumn(const std::string& name, const std::string& attribute) {
    return Exception("Sql", kSqlFunction,
                     "Can't write the table '" + name + "' in SQL: it has two attributes named '" +
                         attribute + "'!");
}

// Raised when two names collide because they differ only in letter case, once read in SQL.
Exception sqlTablesAlikeInCase(const std::string& first, const std::string& second) {
    return Exception("Sql", kSqlFunction,
                     "Can't read the tables '" + first + "' and '" + second +
                         "' in SQL: their names differ only in letter case!");
}

Exception sqlColumnsAlikeInCase(const std::string& name, const std::string& first,
                                const std::string& second) {
    return Exception("Sql", kSqlFunction,
                     "Can't read the table '" + name + "' in SQL: its attributes '" + first +
                         "' and '" + second + "' differ only in letter case!");
}

// Checking answers.

namespace {
const char kCheck[] = "Check";
const char kCheckFunction[] = "int runCheck(const Invocation&)";

// Keeps the cause's source and function and puts whose in front of its message. The new Exception
// is built only from these three parts of the cause.
Exception ledBy(const std::string& whose, const Exception& cause) {
    return Exception(cause.getSource(), cause.getFunction(),
                     whose + " failed: " + cause.getMessage());
}
}  // namespace

Exception answerFailed(const Exception& cause) {
    return ledBy("The answer", cause);
}

Exception modelAnswerFailed(const Exception& cause) {
    return ledBy("The model answer", cause);
}

// seconds is taken as text, so the caller decides how the limit is written.
Exception checkTimeExceeded(const std::string& seconds) {
    return Exception(kCheck, kCheckFunction,
                     "Ran longer than the time limit of " + seconds + " s!");
}

Exception checkMemoryExceeded(std::size_t mib) {
    return Exception(kCheck, kCheckFunction,
                     "Needed more than the memory limit of " + std::to_string(mib) + " MiB!");
}

// signal is the number of the signal that ended the run, shown as it is given.
Exception checkRunEnded(int signal) {
    return Exception(kCheck, kCheckFunction,
                     "The run ended without a report (signal " + std::to_string(signal) + ")!");
}

Exception cantReadAnswers(const std::string& name) {
    return Exception(kCheck, kCheckFunction, "Can't read the folder of answers: '" + name + "'!");
}

Exception cantReadDataFolder(const std::string& name) {
    return Exception(kCheck, kCheckFunction,
                     "Can't read the folder of a database: '" + name + "'!");
}

// Databases as sources of tables.

Exception sqliteFileUnreadable(const std::string& file, const std::string& reason) {
    // The file name is quoted; reason follows the colon as it is given, then "!".
    return Exception("Sqlite", "std::optional<Table> SqliteSource::load(const std::string&)",
                     "Can't read the SQLite file '" + file + "': " + reason + "!");
}

// The server's reason is appended after the colon as it is given.
Exception serverUnreachable(const std::string& reason) {
    return Exception("Postgres", "PostgresConnection::PostgresConnection(const std::string&)",
                     "Can't connect to the database server: " + reason);
}

Exception serverFailed(const std::string& reason) {
    return Exception("Postgres", "PGresult* PostgresConnection::run(const std::string&)",
                     "The database server failed: " + reason);
}

// Raised in the --on-server mode when a table the program reads is not one of the server's.
Exception tableNotOnServer(const std::string& name) {
    return Exception("Postgres", "Table runOnServer(const Program&, Database&)",
                     "Table '" + name +
                         "' is not on the database server: with --on-server every table the "
                         "program reads must be one of the server's!");
}

// Warnings.

namespace {

// A value as a one-line warning shows it: at most kShownBytes bytes (cut before a character
// that UTF-8 spreads over more bytes), then "..."; a control character as '?'.
std::string shownInWarning(std::string_view text) {
    // The cap on how many bytes of a value are shown. Past it the text is cut and "..." is
    // appended.
    constexpr std::size_t kShownBytes = 40;
    std::size_t end = text.size();
    // Steps back over UTF-8 continuation bytes, which have the form 10xxxxxx, so the cut falls
    // before the start of a character. If byte 40 continues a two-byte character that begins at
    // byte 39, end becomes 39.
    if (end > kShownBytes) {
        end = kShownBytes;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    }
    std::string shown;
    for (std::size_t i = 0; i < end; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Bytes below 0x20 and the byte 0x7F become '?', which keeps the warning on one line.
        shown += c < 0x20 || c == 0x7F ? '?' : text[i];
    }
    if (end < text.size()) shown += "...";
    return shown;
}

// An empty attribute marks a constant. Otherwise the value is shown together with its attribute
// and row, as in 'x' (city, row 3).
std::string comparedValueText(const ComparedValue& value) {
    const std::string quoted = "'" + shownInWarning(value.text) + "'";
    if (value.attribute.empty()) return "the constant " + quoted;
    return quoted + " (" + shownInWarning(value.attribute) + ", row " + std::to_string(value.row) +
           ")";
}

// Does nothing when evaluationRules() holds no warning sink.
void warn(const std::string& text) {
    if (relam::WarningSink* sink = relam::evaluationRules().warnings) sink->warn(text);
}

// The kind text is passed to the sink's warnOncePerKind together with the warning text.
void warnOncePerKind(const std::string& kind, const std::string& text) {
    if (relam::WarningSink* sink = relam::evaluationRules().warnings)
        sink->warnOncePerKind(kind, text);
}

}  // namespace

// Each warning below checks this first, so that no text is built when warnings go nowhere.
bool warningsWanted() {
    return relam::evaluationRules().warnings != nullptr;
}

// text is the value that is not a number and number is the one that is; both are named in the
// warning.
void warnComparedAsText(std::string_view operation, const ComparedValue& text,
                        const ComparedValue& number) {
    if (!warningsWanted()) return;
    warn(std::string(operation) + " compares as texts, not as numbers: " + comparedValueText(text) +
         " is not a number but " + comparedValueText(number) + " is");
}

// The warning ends by naming the type the result keeps, which is always leftType.
void warnTypeLabelsDiffer(std::string_view operation, std::string_view name,
                          std::string_view leftType, std::string_view left,
                          std::string_view rightType, std::string_view right) {
    if (!warningsWanted()) return;
    warn(std::string(operation) + " matches the attribute '" + shownInWarning(name) +
         "' by its name, though it is " + shownInWarning(leftType) + " in " + shownInWarning(left) +
         " and " + shownInWarning(rightType) + " in " + shownInWarning(right) +
         ": the result keeps " + shownInWarning(leftType));
}

// Uses a fixed kind text, so every such warning is passed to the sink under one kind.
void warnNotANumberInArithmetic(std::string_view expression, std::string_view value) {
    if (!warningsWanted()) return;
    warnOncePerKind("not a number in arithmetic",
                    "'" + shownInWarning(value) + "' is not a number in " +
                        shownInWarning(expression) + ": the value is NULL");
}

// The message says that the value becomes NULL rather than the evaluation failing.
void warnDivisionByZero(std::string_view expression) {
    if (!warningsWanted()) return;
    warnOncePerKind("division by zero",
                    "division by zero in " + shownInWarning(expression) + ": the value is NULL");
}

// digits is the limit that the number exceeded, printed as "more than digits digits".
void warnNumberTooLong(std::string_view expression, std::size_t digits) {
    if (!warningsWanted()) return;
    warnOncePerKind("number too long", "a number of more than " + std::to_string(digits) +
                                           " digits in " + shownInWarning(expression) +
                                           ": the value is NULL");
}

}  // namespace errors

/*
 * Tests that a StatementReader cuts a stream of input text into items: statements, dot commands
 * and faults, each with the line and column where it starts. Input goes in through feed, any
 * number of times and in pieces of any size, finish marks the end of the input, and next hands
 * back each finished item until none is ready. The case tables pair an input with the items it
 * must give in compact form. Each table is run with the input fed whole and cut into small pieces,
 * so the results must not depend on where the cuts fall. The bounds on a statement's bytes and
 * lines are lowered to 16 and 3 so that small inputs can cross them. faultReport turns a fault
 * item into an Exception.
 */
#include "cli/statementreader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace relam::cli {
namespace {

// An item written compactly: "S 2:5 text" for a statement, "C" for a command, "F" for a fault,
// with the line and column where it starts.
std::string describe(const InputItem& item) {
    // Maps the three kinds to one letter each; anything that is neither a statement nor a command
    // is shown as "F", and a fault's text is its message.
    const char* kind = item.kind == InputItem::Kind::Statement ? "S"
                       : item.kind == InputItem::Kind::Command ? "C"
                                                               : "F";
    return std::string(kind) + " " + std::to_string(item.line) + ":" + std::to_string(item.column) +
           " " + item.text;
}

// next returns an empty optional as soon as no finished item is ready. The loop stops there, so
// before finish this collects only the items already ended, and after finish it collects
// everything left.
std::vector<std::string> drain(StatementReader& reader) {
    std::vector<std::string> items;
    while (auto item = reader.next()) items.push_back(describe(*item));
    return items;
}

// The items that `input` yields when fed in pieces of `pieceBytes` bytes, then finished.
std::vector<std::string> split(const std::string& input, std::size_t pieceBytes,
                               std::size_t maxBytes = StatementReader::kMaxBytes,
                               int maxLines = StatementReader::kMaxLines) {
    // The bounds are passed through so the bound tests can use 16 bytes and 3 lines instead of the
    // defaults.
    StatementReader reader(maxBytes, maxLines);
    for (std::size_t at = 0; at < input.size(); at += pieceBytes) {
        // substr clamps at the end of the input, so the last piece may be shorter. A piece size of
        // 1, or of 3, also cuts inside multibyte UTF-8 characters such as γ, π or é, which the
        // reader must join again.
        reader.feed(std::string_view(input).substr(at, pieceBytes));
    }
    // finish comes after the last feed. Without it a statement left open at the end would give no
    // fault, and a last line with no line end would give no item.
    reader.finish();
    return drain(reader);
}

// name is printed when a case fails, and items holds the expected describe strings in order.
struct SplitCase {
    const char* name;
    std::string input;
    std::vector<std::string> items;
};

// A `;` ends a statement unless it sits in a quote, brackets or a subscript. `--` starts a comment
// that runs to the line end, and a line that starts with "." while no statement is open is a
// command taking the whole trimmed line. For example, in "  a = R; b = S ;T" the items start at
// columns 3, 10 and 17, and the blank before the second `;` is trimmed from "b = S". An input that
// ends while something is still open gives a fault placed at the start of that statement, whose
// message names where the opener stands.
TEST(StatementReaderTest, SplitsStatementsCommandsAndComments) {
    static const SplitCase cases[] = {
        {"one per line", "R\nunion(R, S)\n", {"S 1:1 R", "S 2:1 union(R, S)"}},
        {"semicolon ends, final one optional", "R;\nS;", {"S 1:1 R", "S 2:1 S"}},
        {"several on a line", "  a = R; b = S ;T\n", {"S 1:3 a = R", "S 1:10 b = S", "S 1:17 T"}},
        {"blank, comment-only and empty statements give nothing",
         "\n   \n-- note\n\t-- indented note\n;;  ;\nR\n",
         {"S 6:1 R"}},
        {"comment after a statement", "R -- the suppliers; S\n", {"S 1:1 R"}},
        {"comment in an open statement is dropped, the line kept",
         "project[a](  -- keep a\n  R)\n",
         {"S 1:1 project[a](\n  R)"}},
        {"quote hides ; -- and brackets",
         "select[b = ';-- ]('](R); S\n",
         {"S 1:1 select[b = ';-- ]('](R)", "S 1:26 S"}},
        {"quote spans lines", "select[b = 'x\ny'](R)\n", {"S 1:1 select[b = 'x\ny'](R)"}},
        {"adjacent quotes", "select[b = 'it''s'](R)\n", {"S 1:1 select[b = 'it''s'](R)"}},
        {"brackets hide ;", "group[a; count(*) -> n](R)\n", {"S 1:1 group[a; count(*) -> n](R)"}},
        {"parentheses hold a statement open across lines",
         "union(R,\n\n  S);T\n",
         {"S 1:1 union(R,\n\n  S)", "S 3:6 T"}},
        {"a wrong closer still closes", "project[a)(R)\nS\n", {"S 1:1 project[a)(R)", "S 2:1 S"}},
        {"a stray closer does not open anything", "R)\nS\n", {"S 1:1 R)", "S 2:1 S"}},
        {"single dashes are code", "select[a > -1](R) - x\n", {"S 1:1 select[a > -1](R) - x"}},
        {"a dash at the end of a line", "R -\nS\n", {"S 1:1 R -", "S 2:1 S"}},
        {"a dash starts a statement at its own column", "  -R\n", {"S 1:3 -R"}},
        {"CRLF line ends", "union(R,\r\nS)\r\nT\r\n", {"S 1:1 union(R,\nS)", "S 3:1 T"}},
        {"last line without a line end", "R\nS", {"S 1:1 R", "S 2:1 S"}},
        {"commands",
         ".tables\n  .load my file.csv  \n.schema R;\n",
         {"C 1:1 .tables", "C 2:3 .load my file.csv", "C 3:1 .schema R;"}},
        {"a command takes the whole line", ".load a--b.csv; R\n", {"C 1:1 .load a--b.csv; R"}},
        {"a dot inside an open statement is not a command",
         "union(R,\n.S)\n",
         {"S 1:1 union(R,\n.S)"}},
        {"a dot after a statement on the same line is not a command",
         "R; .tables\n",
         {"S 1:1 R", "S 1:4 .tables"}},
        {"a command after a comment line", "-- first\n.quit\n", {"C 2:1 .quit"}},
        {"a command as the last line without a line end", "R\n.quit", {"S 1:1 R", "C 2:1 .quit"}},
        {"unclosed quote at the end",
         "R\nselect[b = 'x](\nS\n",
         {"S 1:1 R",
          "F 2:1 The quoted text opened at line 2, column 12 is not closed at the end of the "
          "input!"}},
        {"unclosed parenthesis at the end, after a closed bracket",
         "union[](R,\n  project[a](S)\n",
         {"F 1:1 The '(' opened at line 1, column 8 is not closed at the end of the input!"}},
        {"unclosed after a finished statement on the same line",
         "R; union(S,",
         {"S 1:1 R",
          "F 1:4 The '(' opened at line 1, column 9 is not closed at the end of the "
          "input!"}},
        // A `;` ends a statement where a program given whole ends one.
        {"a grouping's ; stays in its statement",
         "γ city; count(*) -> n (R); S\nT;U\n",
         {"S 1:1 γ city; count(*) -> n (R)", "S 1:28 S", "S 2:1 T", "S 2:3 U"}},
        {"no grouping attributes", "γ ; count(*) -> n R;\n", {"S 1:1 γ ; count(*) -> n R"}},
        {"a subscript's ; and line ends",
         "γ_{city;\n count(*) -> n} R\n",
         {"S 1:1 γ_{city;\n count(*) -> n} R"}},
        {"a ; after a statement that does not read ends it", "R ∪; S\n", {"S 1:1 R ∪", "S 1:6 S"}},
        {"statements of several lines cut at their ;",
         "union(R,\nS); project[a](\n  T);\tV\n",
         {"S 1:1 union(R,\nS)", "S 2:5 project[a](\n  T)", "S 3:7 V"}},
        {"unclosed after statements ended on the same line",
         "R; γ a; count(*) -> n (S); union(S,\n",
         {"S 1:1 R", "S 1:4 γ a; count(*) -> n (S)",
          "F 1:28 The '(' opened at line 1, column 33 is not closed at the end of the "
          "input!"}},
    };
    // A piece size one past the input's length feeds it whole, in one piece.
    for (const SplitCase& c : cases) {
        EXPECT_EQ(split(c.input, c.input.size() + 1), c.items) << c.name;
        // Where the input is cut into pieces must not matter.
        EXPECT_EQ(split(c.input, 1), c.items) << c.name << " (byte by byte)";
        EXPECT_EQ(split(c.input, 3), c.items) << c.name << " (3 bytes at a time)";
    }
}

TEST(StatementReaderTest, BlockCommentsAndColumnsInCharacters) {
    static const SplitCase cases[] = {
        {"a block comment holds a statement open across lines, and is kept for the parser",
         "R ∪ /* the\nothers; */ S\nT\n",
         {"S 1:1 R ∪ /* the\nothers; */ S", "S 3:1 T"}},
        {"a block comment before a statement is dropped", "/* a\n b */ R\n", {"S 2:7 R"}},
        {"columns count characters",
         "π[a](R); σ[a = 'é'](R); S\n",
         {"S 1:1 π[a](R)", "S 1:10 σ[a = 'é'](R)", "S 1:25 S"}},
        {"a slash alone is code", "R / S\n", {"S 1:1 R / S"}},
        {"unclosed block comment at the end",
         "R /* open\n",
         {"F 1:1 The comment opened at line 1, column 3 is not closed at the end of the input!"}},
    };
    // The same three ways of cutting the input as in the first table.
    for (const SplitCase& c : cases) {
        EXPECT_EQ(split(c.input, c.input.size() + 1), c.items) << c.name;
        EXPECT_EQ(split(c.input, 1), c.items) << c.name << " (byte by byte)";
        EXPECT_EQ(split(c.input, 3), c.items) << c.name << " (3 bytes at a time)";
    }
}

// isOpen is true only while a statement has begun and not ended. A comment-only line leaves it
// false, and next gives nothing while the statement is open.
TEST(StatementReaderTest, IsOpenExactlyWhileAStatementContinues) {
    StatementReader reader;
    EXPECT_FALSE(reader.isOpen());
    reader.feed("-- nothing yet\n");
    EXPECT_FALSE(reader.isOpen());
    reader.feed("union(R,\n");
    EXPECT_TRUE(reader.isOpen());
    EXPECT_FALSE(reader.next().has_value());
    reader.feed("S)  -- done\n");
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(drain(reader), std::vector<std::string>{"S 2:1 union(R,\nS)"});
    // A quote left open at a line end keeps the statement open. The next feed closes it, and then
    // gives R's selection at 4:1 and S at 5:9.
    reader.feed("select[b = 'a\n");
    EXPECT_TRUE(reader.isOpen());
    reader.feed("b'](R); S;\n");
    EXPECT_FALSE(reader.isOpen());
    EXPECT_EQ(drain(reader), (std::vector<std::string>{"S 4:1 select[b = 'a\nb'](R)", "S 5:9 S"}));
}

// A statement longer than maxBytes bytes, or spanning more than maxLines lines, gives one fault at
// its start and is then skipped up to its end. Its quotes and brackets are still followed to find
// that end, so the text after it is read again: T at 2:23 in the first case. Exactly 16 bytes
// ("union(RRRR, SSS)") or exactly 3 lines is kept. The count runs from the statement's own start,
// so a long line of short statements passes. A skipped statement still open at the end gets no
// second fault.
TEST(StatementReaderTest, StatementsPastTheBoundsAreReportedOnceAndSkippedWhole) {
    static const SplitCase cases[] = {
        {"too many bytes on one line",
         "R\nunion(RRRRRRRRRR, S); T\n",
         {"S 1:1 R",
          "F 2:1 The statement that starts at line 2, column 1 is longer than 16 bytes: "
          "it is skipped!",
          "S 2:23 T"}},
        {"exactly the bound is kept", "union(RRRR, SSS)\n", {"S 1:1 union(RRRR, SSS)"}},
        {"too many bytes over several lines; the rest is not read as statements",
         "union(RRRR,\nSSSS,\nT = minus(U,\nV))\nW\n",
         {"F 1:1 The statement that starts at line 1, column 1 is longer than 16 bytes: it is "
          "skipped!",
          "S 5:1 W"}},
        {"too many lines",
         "union(\n\n\nR, S)\nT\n",
         {"F 1:1 The statement that starts at line 1, column 1 spans more than 3 lines: it is "
          "skipped!",
          "S 5:1 T"}},
        {"exactly as many lines as allowed", "union(\n\nR)\n", {"S 1:1 union(\n\nR)"}},
        {"statements ended on a line do not count for the bounds",
         "union(R,\nS); union(\nR,\nS)\n",
         {"S 1:1 union(R,\nS)", "S 2:5 union(\nR,\nS)"}},
        {"nor a line's statements for the bytes",
         "RRRRR; SSSSS; TTTTT; UUUUU\n",
         {"S 1:1 RRRRR", "S 1:8 SSSSS", "S 1:15 TTTTT", "S 1:22 UUUUU"}},
        {"comment lines count as lines",
         "union(R, -- a\n-- b\n-- c\nS)\n",
         {"F 1:1 The statement that starts at line 1, column 1 spans more than 3 lines: it is "
          "skipped!"}},
        {"a skipped statement left open is not reported again",
         "union('RRRRRRRRRRRRRRRRRR\n",
         {"F 1:1 The statement that starts at line 1, column 1 is longer than 16 bytes: it is "
          "skipped!"}},
        {"a long command",
         ".load aaaaaaaaaaaaaaaaaaaaa\n.tables\n",
         {"F 1:1 The command that starts at line 1, column 1 is longer than 16 bytes: it is "
          "skipped!",
          "C 2:1 .tables"}},
    };
    for (const SplitCase& c : cases) {
        // These bounds are only checked with the input fed whole and byte by byte.
        EXPECT_EQ(split(c.input, c.input.size() + 1, 16, 3), c.items) << c.name;
        EXPECT_EQ(split(c.input, 1, 16, 3), c.items) << c.name << " (byte by byte)";
    }
}

// Uses the default bounds, whose byte bound the message gives as 1048576. The 64 pieces of 65536
// bytes go far past it inside one open parenthesis. Once ", S)" closes it, the skipped statement
// ends and T is read normally at 2:1.
TEST(StatementReaderTest, AnEndlessStatementKeepsNoMoreThanTheBound) {
    StatementReader reader;
    std::string piece(1 << 16, 'x');
    reader.feed("union(");
    for (int i = 0; i < 64; ++i) reader.feed(piece);  // 4 MiB
    reader.feed(", S)\nT\n");
    reader.finish();
    EXPECT_EQ(drain(reader),
              (std::vector<std::string>{"F 1:1 The statement that starts at line 1, column 1 is "
                                        "longer than 1048576 bytes: it is skipped!",
                                        "S 2:1 T"}));
}

// The fault is built in the order kind, text, line, column. faultReport gives an Exception whose
// source is "StatementReader" and whose message is the fault's text, unchanged.
TEST(StatementReaderTest, FaultReportNamesTheReader) {
    InputItem fault{InputItem::Kind::Fault, "Something is wrong!", 1, 1};
    Exception e = faultReport(fault);
    EXPECT_EQ(e.getSource(), "StatementReader");
    EXPECT_EQ(e.getMessage(), "Something is wrong!");
}

}  // namespace
}  // namespace relam::cli

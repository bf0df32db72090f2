#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exception.h"
#include "relam/expression/lexer.h"

namespace relam::cli {

// One complete piece of the shell's input.
struct InputItem {
    enum class Kind {
        // A statement of the language, without its closing `;`, its `--` comments and its trailing
        // blanks; lines of a statement that spans several are joined by LF.
        Statement,
        // A dot-command line (".load data.csv"), trimmed of blanks.
        Command,
        // Input that could not form a statement; `text` is the reason.
        Fault,
    };
    Kind kind;
    std::string text;
    // Where the statement or command starts (its first character), counted from 1, columns in
    // characters; for a fault, where the statement it concerns starts.
    int line;
    int column;
};

// The report of a fault item, as the shell prints it.
Exception faultReport(const InputItem& fault);

// Splits the shell's input into statements and dot-commands as it arrives.
//
// A statement ends at a `;` or at the end of a line where nothing is left open; inside a quoted
// text ('...'), a bracket [...], a brace {...} or a parenthesis (...) neither ends it, so a
// statement may run over several lines. A `;` that a program given whole reads within a
// statement (a grouping's, "γ city; count(*) -> n (R)") does not end it either: the `;` of a
// line are weighed when the line ends, by reading what they separate. `--` starts a comment that
// runs to the end of the line, and `/*` one that runs to the next `*/`, except inside a quoted
// text; a statement does not end inside the latter (the lexical rules are lexer.h's). A line whose
// first non-blank is `.` while no statement is open is a dot-command line: the whole line, taken as
// it is. Blank lines, comment-only lines and empty statements
// (`;;`) produce nothing.
//
// Bounds: a statement or command may hold at most `maxBytes` bytes and a statement may span at
// most `maxLines` lines. One that grows past either is reported once, as a fault, when it
// crosses the bound; the rest of it is read and dropped without being kept, so that no part of
// it is taken for a statement of its own. Before a bound or an unclosed part is reported, the
// statements that end at the `;` before it are completed, so that only the last one is faulted
// and the `;` weighed at a line's end never hold more than the bound. Memory stays within the
// bound whatever the input; weighing the `;` reads each byte of a statement once.
class StatementReader {
  public:
    static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;
    static constexpr int kMaxLines = 10000;

    explicit StatementReader(std::size_t maxBytes = kMaxBytes, int maxLines = kMaxLines);
    StatementReader(const StatementReader&) = delete;
    StatementReader& operator=(const StatementReader&) = delete;

    // Reads `text`, the next piece of input: any bytes, LF ending a line. Pieces may split a line
    // (or a `--`) anywhere. The items it completes are queued for next().
    void feed(std::string_view text);
    // Ends the input: completes a last line left without LF, and reports a statement still open
    // (an unclosed quoted text, bracket or parenthesis) as a fault.
    void finish();
    // Drops the statement being read, as when the user cancels what they were typing; the next
    // byte starts a line of its own.
    void discard();
    // The oldest completed item not yet taken; nothing when none is waiting.
    std::optional<InputItem> next();
    // True while a statement has begun and not ended, so that the next line continues it.
    bool isOpen() const { return started; }
    // What the open statement leaves open, for a person to see: "'" inside a quoted text, the
    // outermost bracket, brace or parenthesis still open ("(", "[" or "{"), nothing otherwise.
    std::string openings() const {
        if (!started || skipping) return {};
        if (quoteOpen) return depth > 0 ? std::string{outerOpener, '\''} : "'";
        return depth > 0 ? std::string(1, outerOpener) : std::string();
    }

  private:
    // A statement, or a dot-command line whose bytes are all taken as they are.
    enum class Mode { Code, Command };

    void take(char c);
    void takeByte(char c, ByteRole role, Position at);
    void takeCode(char c, Position at);
    void endLine();
    void begin(InputItem::Kind kind, Position at);
    void append(char c);
    void complete();
    // A byte of the text being read and where it stands in the input.
    struct Place {
        std::size_t offset;
        int line;
        int column;
    };
    void completeParts(std::size_t end);
    void completePart(std::size_t from, std::size_t to, Place& place);
    void moveTo(Place& place, std::size_t to) const;
    bool settle();
    void fault(const Exception& report);
    void reset();

    const std::size_t maxBytes;
    const int maxLines;
    std::deque<InputItem> ready;

    // What each byte is, and where it stands (columns in characters).
    ProgramScanner scanner{BlockComments::On};
    // No byte but blanks seen yet on this line.
    bool lineStart = true;

    // The item being read. `started` holds from its first byte to its end; `skipping` when it
    // crossed a bound and is being dropped.
    Mode mode = Mode::Code;
    bool started = false;
    bool skipping = false;
    InputItem current{InputItem::Kind::Statement, "", 0, 0};
    int linesSpanned = 0;
    // Brackets and parentheses open, counted together: a closer of the wrong kind still closes,
    // so that a mistyped one is left to the evaluator to report instead of holding the
    // statement open. Where the outermost open one, the last quote and the last block comment
    // were opened.
    long depth = 0;
    char outerOpener = 0;
    int outerLine = 0;
    int outerColumn = 0;
    // Where the ";" outside parts stand in the text being read, in order.
    std::vector<std::size_t> semicolons;
    bool quoteOpen = false;
    int quoteLine = 0;
    int quoteColumn = 0;
    bool commentOpen = false;
    int commentLine = 0;
    int commentColumn = 0;
};

}  // namespace relam::cli

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "relam/operators/sourcetext.h"

// The lexical rules of the program language, in one place: blanks (sourcetext.h), quoted texts,
// comments, brackets and statement ends. The parsers and the shell's statement reader read
// programs with them.
namespace relam {

// A quoted text runs from a "'" to the next one; a quote inside a text is written twice, which
// reads as the text closing and opening again, so a reader that only follows the quotes never
// needs to know.
constexpr char kTextQuote = '\'';

// Brackets, braces and parentheses open and close a part within which a line end does not end
// the statement.
inline bool opensPart(char c) {
    return c == '(' || c == '[' || c == '{';
}
inline bool closesPart(char c) {
    return c == ')' || c == ']' || c == '}';
}

// A statement ends at a ";", or at a line end, outside any part and quoted text.
constexpr char kStatementEnd = ';';

// What a byte of program text is.
enum class ByteRole : std::uint8_t {
    Code,     // outside texts and comments
    Text,     // a quoted text's byte, its quotes included
    Comment,  // a comment's byte: "--" to the line end (the line end excluded), "/*" to "*/"
};

// Whether "/*" opens a comment. The bracketed language reads a table name up to the next "," or
// ")", whatever it holds, so there it does not; the textbook notation and the shell's reader of
// statements know it.
enum class BlockComments : std::uint8_t { Off, On };

// Reads program text byte by byte, as it arrives, and tells the role of each byte. Whether a "-"
// or a "/" opens a comment is known only at the next byte, so such a byte is held and told with
// that one; the bytes come out in their order, each with the position where it stands
// (columns in characters).
class ProgramScanner {
  public:
    explicit ProgramScanner(BlockComments blocks, Position start = Position{1, 1})
        : blocks(blocks), here(start) {}

    // Takes the next byte; calls emit(byte, role, position) for each byte whose role is now known.
    template <typename Emit>
    void take(char c, Emit&& emit) {
        const Position at = here;
        advance(c);
        if (held != 0) {
            const char first = held;
            held = 0;
            if (first == '-' && c == '-') {
                mode = Mode::LineComment;
                emit(first, ByteRole::Comment, heldAt);
                emit(c, ByteRole::Comment, at);
                return;
            }
            if (first == '/' && c == '*') {
                mode = Mode::BlockComment;
                emit(first, ByteRole::Comment, heldAt);
                emit(c, ByteRole::Comment, at);
                starEnds = false;
                return;
            }
            emit(first, ByteRole::Code, heldAt);
        }
        switch (mode) {
            case Mode::Code:
                if (c == '-' || (c == '/' && blocks == BlockComments::On)) {
                    held = c;
                    heldAt = at;
                    return;
                }
                if (c == kTextQuote) mode = Mode::Text;
                emit(c, c == kTextQuote ? ByteRole::Text : ByteRole::Code, at);
                return;
            case Mode::Text:
                if (c == kTextQuote) mode = Mode::Code;
                emit(c, ByteRole::Text, at);
                return;
            case Mode::LineComment:
                if (c == '\n') {
                    mode = Mode::Code;
                    emit(c, ByteRole::Code, at);
                    return;
                }
                emit(c, ByteRole::Comment, at);
                return;
            case Mode::BlockComment:
                emit(c, ByteRole::Comment, at);
                if (starEnds && c == '/') mode = Mode::Code;
                starEnds = c == '*';
                return;
        }
    }

    // Ends the text: tells the byte held, if any.
    template <typename Emit>
    void finish(Emit&& emit) {
        if (held == 0) return;
        const char first = held;
        held = 0;
        emit(first, ByteRole::Code, heldAt);
    }

    // Forgets quotes and comments open, as at the start of a text; the position goes on.
    void reset() {
        mode = Mode::Code;
        held = 0;
    }

    bool inText() const { return mode == Mode::Text; }
    bool inComment() const { return mode == Mode::LineComment || mode == Mode::BlockComment; }
    bool inBlockComment() const { return mode == Mode::BlockComment; }
    // Where the next byte stands.
    Position position() const { return here; }

  private:
    enum class Mode : std::uint8_t { Code, Text, LineComment, BlockComment };

    void advance(char c) {
        if (c == '\n') {
            ++here.line;
            here.column = 1;
        } else if (!continuesCharacter(c)) {
            ++here.column;
        }
    }

    BlockComments blocks;
    Mode mode = Mode::Code;
    char held = 0;
    Position heldAt;
    bool starEnds = false;  // the last byte of a block comment was a "*"
    Position here;
};

}  // namespace relam

namespace relam {

// The tokens of the textbook notation.
enum class TokenKind : std::uint8_t {
    Word,        // [A-Za-z_][A-Za-z0-9_]*, or a "\" and such a word (radb's "\select"); the
                 // letters of Latin-1, Latin Extended and Cyrillic count as letters ("név")
    Number,      // digits, perhaps with a "." and more digits
    Text,        // a quoted text '...'; `value` is the text, its doubled quotes single
    QuotedName,  // a name in double quotes "..."; `value` is the name, its doubled quotes single
    Symbol,      // an operator or a punctuation mark, ASCII or a UTF-8 symbol
    LineEnd,     // a line end outside any parenthesis or bracket
    End,
    Bad,  // a quote or a comment left open, or a byte no token starts with
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view text;  // as written
    std::string value;      // for texts and quoted names
    std::size_t offset = 0;
    Position at;
};

// Cuts a program into the tokens of the textbook notation, with the lexical rules above; blanks
// and comments ("--", "/* */") separate tokens. A line end inside a parenthesis, a bracket or a
// brace is a blank, elsewhere a LineEnd token. Positions count characters.
class Lexer {
  public:
    Lexer(std::string_view text, Position origin = Position{1, 1});
    Token next();
    // Where the next token would be read: restore() goes back there.
    std::size_t mark() const { return pos; }
    void restore(std::size_t at, long depthThen) {
        pos = at;
        depth = depthThen;
    }
    long nesting() const { return depth; }
    std::string_view source() const { return text; }
    Position positionOf(std::size_t offset) { return locator.at(offset); }

  private:
    std::string_view text;
    SourceLocator locator;
    std::size_t pos = 0;
    long depth = 0;
};

}  // namespace relam

#pragma once

#include <cstddef>
#include <string_view>

// The characters of program text that every reader of it agrees on, and where a part of it
// stands. The operators read their parameters with these, the lexer of the program language
// reads whole programs with them.
namespace relam {

// A blank inside a line and inside a parameter: a space or a tab.
inline bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// A blank between the tokens of a line: a blank, or the CR of a CR LF line end.
inline bool isLineBlank(char c) {
    return isBlank(c) || c == '\r';
}

// A blank inside a bracket or a parenthesis, where a line end does not end a statement.
inline bool isSpace(char c) {
    return isLineBlank(c) || c == '\n';
}

// Whether `c` continues a UTF-8 character rather than starting one: columns count characters,
// so such bytes add nothing to a column.
inline bool continuesCharacter(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where a part of a program stands: its line and column, counted from 1, columns in characters.
// A part made by no text (a tree built by hand) stands at line 0.
struct Position {
    int line = 0;
    int column = 0;

    bool known() const { return line > 0; }
};

// Finds the position of byte offsets in a text whose first byte stands at `origin`. Offsets
// asked in rising order cost, all together, one walk over the text; an earlier offset walks
// back over the bytes between, and over a line end on to the start of that line, so that a
// reader that goes back a token to try another reading pays for what it reads again only.
class SourceLocator {
  public:
    SourceLocator(std::string_view text, Position origin) : text(text), origin(origin) { reset(); }
    // A locator of a text that stands alone: it starts at line 1, column 1.
    explicit SourceLocator(std::string_view text) : SourceLocator(text, Position{1, 1}) {}

    Position at(std::size_t offset) {
        if (offset > text.size()) offset = text.size();
        if (offset < walked) walkBack(offset);
        for (; walked < offset; ++walked) {
            const char c = text[walked];
            if (c == '\n') {
                // A text of no known place stays at line 0, unknown.
                if (here.known()) ++here.line;
                here.column = 1;
            } else if (!continuesCharacter(c)) {
                ++here.column;
            }
        }
        return here;
    }

    // The locator of the text from `offset` on.
    SourceLocator from(std::size_t offset) {
        const Position start = at(offset);
        return SourceLocator(text.substr(offset), start);
    }

  private:
    void reset() {
        walked = 0;
        here = origin;
    }

    void walkBack(std::size_t offset) {
        bool crossedLine = false;
        for (; walked > offset; --walked) {
            const char c = text[walked - 1];
            if (c == '\n') {
                crossedLine = true;
                if (here.known()) --here.line;
            } else if (!continuesCharacter(c)) {
                --here.column;
            }
        }
        if (!crossedLine) return;
        // The column is counted from the start of the line, or of the text on its first line.
        const std::size_t lineEnd = text.rfind('\n', offset == 0 ? 0 : offset - 1);
        const bool firstLine = offset == 0 || lineEnd == std::string_view::npos;
        std::size_t k = firstLine ? 0 : lineEnd + 1;
        here.column = firstLine ? origin.column : 1;
        for (; k < offset; ++k) {
            if (!continuesCharacter(text[k])) ++here.column;
        }
    }

    std::string_view text;
    Position origin;
    std::size_t walked = 0;
    Position here;
};

}  // namespace relam

#include "relam/expression/lexer.h"

#include <algorithm>

namespace relam {

namespace {

bool startsWord(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool continuesWord(char c) {
    return startsWord(c) || (c >= '0' && c <= '9');
}

// The length in bytes of the letter beyond ASCII at `pos`, or 0: the letters of Latin-1 and of
// Latin Extended (é, ő, ß, ł) and Cyrillic ones, which names hold as ASCII letters. Greek
// letters are left out, since π, σ, ρ and the others are operators, and so are × and ÷.
std::size_t letterAt(std::string_view text, std::size_t pos) {
    if (pos + 1 >= text.size() || (static_cast<unsigned char>(text[pos + 1]) & 0xC0) != 0x80)
        return 0;
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    const unsigned char next = static_cast<unsigned char>(text[pos + 1]);
    if (lead == 0xC3) return next == 0x97 || next == 0xB7 ? 0 : 2;
    return (lead >= 0xC4 && lead <= 0xC9) || (lead >= 0xD0 && lead <= 0xD3) ? 2 : 0;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The ASCII symbols of two bytes, tried before the one-byte ones.
const char* const kPairs[] = {":=", "<-", "->", ":-", "<=", ">=", "<>", "!=", "==", "_{", "||"};

}  // namespace

Lexer::Lexer(std::string_view text, Position origin) : text(text), locator(text, origin) {}

Token Lexer::next() {
    // Blanks and comments.
    while (pos < text.size()) {
        const char c = text[pos];
        if (isLineBlank(c) || (c == '\n' && depth > 0)) {
            ++pos;
        } else if (c == '-' && pos + 1 < text.size() && text[pos + 1] == '-') {
            while (pos < text.size() && text[pos] != '\n') ++pos;
        } else if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
            const std::size_t close = text.find("*/", pos + 2);
            if (close == std::string_view::npos) {
                Token bad{TokenKind::Bad, text.substr(pos, 2), {}, pos, locator.at(pos)};
                pos = text.size();
                return bad;
            }
            pos = close + 2;
        } else {
            break;
        }
    }
    Token token;
    token.offset = pos;
    token.at = locator.at(pos);
    if (pos == text.size()) {
        token.kind = TokenKind::End;
        return token;
    }
    const std::size_t start = pos;
    const char c = text[pos];
    if (c == '\n') {
        token.kind = TokenKind::LineEnd;
        ++pos;
    } else if (c == '\'' || c == '"') {
        // A doubled quote stands for one.
        token.kind = c == '\'' ? TokenKind::Text : TokenKind::QuotedName;
        ++pos;
        for (;;) {
            const std::size_t close = text.find(c, pos);
            if (close == std::string_view::npos) {
                token.kind = TokenKind::Bad;
                pos = text.size();
                break;
            }
            token.value.append(text.substr(pos, close - pos));
            pos = close + 1;
            if (pos < text.size() && text[pos] == c) {
                token.value += c;
                ++pos;
                continue;
            }
            break;
        }
    } else if (c == '_' && pos + 1 < text.size() && text[pos + 1] == '{') {
        // A subscript: "_{" opens a parameter, as in LaTeX.
        token.kind = TokenKind::Symbol;
        pos += 2;
        ++depth;
    } else if (startsWord(c) || letterAt(text, pos) > 0 ||
               (c == '\\' && pos + 1 < text.size() && startsWord(text[pos + 1]))) {
        token.kind = TokenKind::Word;
        pos += std::max<std::size_t>(1, letterAt(text, pos));
        while (pos < text.size()) {
            if (continuesWord(text[pos]) &&
                !(text[pos] == '_' && pos + 1 < text.size() && text[pos + 1] == '{')) {
                ++pos;
            } else if (const std::size_t letter = letterAt(text, pos)) {
                pos += letter;
            } else {
                break;
            }
        }
    } else if (isDigit(c)) {
        token.kind = TokenKind::Number;
        while (pos < text.size() && isDigit(text[pos])) ++pos;
        if (pos + 1 < text.size() && text[pos] == '.' && isDigit(text[pos + 1])) {
            ++pos;
            while (pos < text.size() && isDigit(text[pos])) ++pos;
        }
    } else if (static_cast<unsigned char>(c) >= 0x80) {
        // One UTF-8 character: a symbol, or a byte no token starts with.
        token.kind = TokenKind::Symbol;
        ++pos;
        while (pos < text.size() && continuesCharacter(text[pos])) ++pos;
    } else {
        token.kind = TokenKind::Symbol;
        std::size_t length = 1;
        for (const char* pair : kPairs) {
            if (text.substr(pos, 2) == pair) length = 2;
        }
        pos += length;
        const std::string_view symbol = text.substr(start, length);
        if (symbol == "(" || symbol == "[" || symbol == "{" || symbol == "_{") ++depth;
        if ((symbol == ")" || symbol == "]" || symbol == "}") && depth > 0) --depth;
    }
    token.text = text.substr(start, pos - start);
    return token;
}

}  // namespace relam

/*
 * Parses a selection condition into a tree of Compare, And, Or and Not nodes, then tests rows
 * against that tree. The constructor tokenizes the whole text and reads it by recursive descent
 * through readCond, readConj and readNeg. While reading, it records the address of each operand in
 * text order. It then resolves the bare words: decimals stay literals, and every other word
 * becomes a schema position. holds walks the tree for each row, reading attribute values by
 * position; tokens and next serve only the parse.
 */
#pragma once

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "plaintable.h"

// The selection's condition language read by recursive descent straight from its grammar, and
// evaluated on a tree: the plain counterpart of relam's Condition.
//   cond := conj { "or" conj }      conj := neg { "and" neg }
//   neg  := "not" neg | "(" cond ")" | cmp
//   cmp  := operand op operand | operand "is" [ "not" ] "null"
//   op   := "=" | "!=" | "<>" | "<" | "<=" | ">" | ">="
// where textbooks' spellings stand for these: "==" for "=", "≠" "≤" "≥", "∧" "∨" "¬", a "!"
// alone for "not", and the keywords in any letter case.
// A value of the row that is kNotText is NULL: a comparison with a NULL side is false.
namespace relam::plain {

inline const char* const kSelectSignature = "Table select(const Table&, std::string, bool = true)";

class PlainCondition {
  public:
    // Throws PlainError "Invalid condition" for a text outside the language, then "Unknown
    // attribute" or "Ambiguous attribute" for the first name, left to right, that the schema
    // lacks or has more than once.
    PlainCondition(const std::string& text, const std::vector<Entry>& schema) : text(text) {
        // An empty condition leaves root null, so holds accepts every row.
        if (text.empty()) return;
        tokenize();
        root = readCond();
        // Rejects leftover tokens, as in "a = 1 b"; tokenize always ends the list with End, and no
        // rule consumes End, so tokens[next] stays in range.
        if (tokens[next].kind != Kind::End) throw invalid();
        for (Operand* o : operands) {
            if (!o->word) continue;
            // A bare word that reads as a decimal, such as "3.5" or "-2", is taken as a literal
            // and never looked up in the schema.
            if (isDecimal(o->text)) {
                o->word = false;
                continue;
            }
            // The loop stops at the first match, so position is the leftmost attribute of that
            // name.
            for (std::size_t p = 0; p < schema.size() && o->position < 0; ++p) {
                if (schema[p].second == o->text) o->position = static_cast<int>(p);
            }
            if (o->position < 0)
                throw PlainError{"TableAction", kSelectSignature,
                                 "Unknown attribute: '" + o->text + "'!"};
            // Any later attribute with the same name makes the reference ambiguous; because
            // operands is in text order, the first offending name, left to right, is the one
            // reported.
            for (std::size_t p = static_cast<std::size_t>(o->position) + 1; p < schema.size();
                 ++p) {
                if (schema[p].second == o->text)
                    throw PlainError{"TableAction", kSelectSignature,
                                     "Ambiguous attribute: '" + o->text +
                                         "'! Rename an operand to tell them apart."};
            }
        }
    }

    bool holds(const Values& row) const { return !root || eval(*root, row); }

  private:
    // Bad marks an unclosed quote; no rule accepts it, so it always ends in "Invalid condition".
    enum class Kind { Word, Quoted, Relation, Open, Close, And, Or, Not, End, Bad };
    struct Token {
        Kind kind;
        std::string text;
    };
    struct Operand {
        bool word = false;  // a bare word: a number or an attribute name
        std::string text;
        // Stays -1 for quoted texts and decimal literals, which eval then compares by their own
        // text.
        int position = -1;  // the attribute's position, once resolved
    };
    struct Node {
        enum { Compare, And, Or, Not } kind;
        std::unique_ptr<Node> left;
        std::unique_ptr<Node> right;
        Operand a;
        std::string relation;
        Operand b;
    };

    static bool isDecimal(const std::string& s) {
        // Accepts "1", "1.", ".5" and "+2.0", but not "1e3" or an empty string.
        static const std::regex kDecimal("[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)");
        return std::regex_match(s, kDecimal);
    }

    PlainError invalid() const {
        return PlainError{"TableAction", kSelectSignature, "Invalid condition: '" + text + "'!"};
    }

    void tokenize() {
        auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
        auto isRelation = [](char c) { return c == '=' || c == '!' || c == '<' || c == '>'; };
        // UTF-8 symbols become the same tokens as their ASCII spellings; they are checked before
        // anything else, so "a∧b" splits into three tokens.
        static const std::pair<const char*, Token> kSymbols[] = {
            {"∧", {Kind::And, "and"}},     {"∨", {Kind::Or, "or"}},
            {"¬", {Kind::Not, "not"}},     {"≠", {Kind::Relation, "!="}},
            {"≤", {Kind::Relation, "<="}}, {"≥", {Kind::Relation, ">="}},
        };
        auto symbolAt = [&](std::size_t at) -> const std::pair<const char*, Token>* {
            for (const auto& symbol : kSymbols) {
                if (text.compare(at, std::strlen(symbol.first), symbol.first) == 0) return &symbol;
            }
            return nullptr;
        };
        auto lowered = [](std::string word) {
            for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return word;
        };
        std::size_t i = 0;
        while (true) {
            while (i < text.size() && isBlank(text[i])) ++i;
            if (i == text.size()) break;
            char c = text[i];
            if (const auto* symbol = symbolAt(i)) {
                tokens.push_back(symbol->second);
                i += std::strlen(symbol->first);
            } else if (c == '(' || c == ')') {
                tokens.push_back({c == '(' ? Kind::Open : Kind::Close, std::string(1, c)});
                ++i;
            } else if (c == '\'') {
                // A quoted value runs to the next quote with no escape, so it cannot contain a
                // quote; an unclosed quote pushes Bad and stops tokenizing.
                std::size_t close = text.find('\'', i + 1);
                if (close == std::string::npos) {
                    tokens.push_back({Kind::Bad, ""});
                    break;
                }
                tokens.push_back({Kind::Quoted, text.substr(i + 1, close - i - 1)});
                i = close + 1;
            } else if (isRelation(c)) {
                // A run of relation characters forms one token, so "<=" is one relation; "=<" is
                // also one token but readNeg rejects it, and a lone "!" becomes Not.
                std::size_t start = i;
                while (i < text.size() && isRelation(text[i])) ++i;
                std::string relation = text.substr(start, i - start);
                if (relation == "==") relation = "=";
                tokens.push_back({relation == "!" ? Kind::Not : Kind::Relation, relation});
            } else {
                std::size_t start = i;
                // A word ends at a blank, a relation character, a quote, a parenthesis or a
                // symbol, so "a<b" gives the tokens a, <, b.
                while (i < text.size() && !isBlank(text[i]) && !isRelation(text[i]) &&
                       text[i] != '\'' && text[i] != '(' && text[i] != ')' && !symbolAt(i))
                    ++i;
                std::string word = text.substr(start, i - start);
                const std::string low = lowered(word);
                // Keywords match in any case; "is" and "null" stay Words and readNeg recognises
                // them by their lowered text.
                Kind kind = low == "and"   ? Kind::And
                            : low == "or"  ? Kind::Or
                            : low == "not" ? Kind::Not
                                           : Kind::Word;
                tokens.push_back({kind, word});
            }
        }
        tokens.push_back({Kind::End, ""});
    }

    bool accept(Kind k) {
        if (tokens[next].kind != k) return false;
        ++next;
        return true;
    }

    std::unique_ptr<Node> combine(int kind, std::unique_ptr<Node> l, std::unique_ptr<Node> r) {
        auto n = std::make_unique<Node>();
        // kind is one of the Node enumerators passed as an int; a Not node leaves right null.
        n->kind = static_cast<decltype(n->kind)>(kind);
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }

    std::unique_ptr<Node> readCond() {
        std::unique_ptr<Node> n = readConj();
        while (accept(Kind::Or)) n = combine(Node::Or, std::move(n), readConj());
        return n;
    }

    std::unique_ptr<Node> readConj() {
        std::unique_ptr<Node> n = readNeg();
        while (accept(Kind::And)) n = combine(Node::And, std::move(n), readNeg());
        return n;
    }

    std::unique_ptr<Node> readNeg() {
        // not takes a single neg, so "not a = 1 and b = 2" negates only the first comparison.
        if (accept(Kind::Not)) return combine(Node::Not, readNeg(), nullptr);
        if (accept(Kind::Open)) {
            std::unique_ptr<Node> n = readCond();
            if (!accept(Kind::Close)) throw invalid();
            return n;
        }
        auto n = std::make_unique<Node>();
        n->kind = Node::Compare;
        readOperand(n->a);
        auto isWord = [&](const char* lowerWord) {
            if (tokens[next].kind != Kind::Word) return false;
            std::string word = tokens[next].text;
            for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return word == lowerWord;
        };
        if (isWord("is")) {
            ++next;
            // These two relation strings are tested in eval before the right operand is read; for
            // them b stays empty with position -1.
            n->relation = accept(Kind::Not) ? "is not null" : "is null";
            if (!isWord("null")) throw invalid();
            ++next;
            return n;
        }
        static const char* const kRelations[] = {"=", "!=", "<>", "<", "<=", ">", ">="};
        const Token& r = tokens[next];
        if (r.kind != Kind::Relation ||
            std::find(std::begin(kRelations), std::end(kRelations), r.text) == std::end(kRelations))
            throw invalid();
        n->relation = r.text;
        ++next;
        readOperand(n->b);
        return n;
    }

    void readOperand(Operand& o) {
        const Token& t = tokens[next];
        if (t.kind != Kind::Word && t.kind != Kind::Quoted) throw invalid();
        o.word = t.kind == Kind::Word;
        o.text = t.text;
        // Stores the address of a member of a heap Node; moving the unique_ptr into a parent does
        // not move the node, so the pointer stays valid for as long as root lives.
        operands.push_back(&o);
        ++next;
    }

    // Byte order, each byte taken as unsigned.
    static int compareBytes(const std::string& x, const std::string& y) {
        std::size_t n = std::min(x.size(), y.size());
        for (std::size_t i = 0; i < n; ++i) {
            unsigned char a = static_cast<unsigned char>(x[i]);
            unsigned char b = static_cast<unsigned char>(y[i]);
            if (a != b) return a < b ? -1 : 1;
        }
        return x.size() == y.size() ? 0 : (x.size() < y.size() ? -1 : 1);
    }

    bool eval(const Node& n, const Values& row) const {
        switch (n.kind) {
            case Node::And:
                return eval(*n.left, row) && eval(*n.right, row);
            case Node::Or:
                return eval(*n.left, row) || eval(*n.right, row);
            case Node::Not:
                return !eval(*n.left, row);
            default:
                break;
        }
        // A literal operand compares by its own text, whether quoted or a decimal word.
        const std::string& x = n.a.position >= 0 ? row[n.a.position] : n.a.text;
        const std::string& y = n.b.position >= 0 ? row[n.b.position] : n.b.text;
        // Only an attribute value can be NULL; a literal left side such as "5 is null" is always
        // false.
        const bool xNull = n.a.position >= 0 && x == kNotText;
        if (n.relation == "is null") return xNull;
        if (n.relation == "is not null") return !xNull;
        // Both the comparison and its negation under not see false here, so "not a = 1" holds for
        // a row whose a is NULL.
        if (xNull || (n.b.position >= 0 && y == kNotText)) return false;
        // Equality is textual even for numbers: "1.0" = "1" is false, yet "1.0" <= "1" is true
        // through the numeric order below.
        if (n.relation == "=") return x == y;
        if (n.relation == "!=" || n.relation == "<>") return x != y;
        int order;
        // Numeric order only when both sides are decimals; otherwise bytes, so "10" < "9" as text
        // but 10 > 9 as numbers.
        if (isDecimal(x) && isDecimal(y)) {
            // The tests' numbers are a few digits long: a long double holds them exactly.
            long double u = std::stold(x);
            long double v = std::stold(y);
            order = u < v ? -1 : (u > v ? 1 : 0);
        } else {
            order = compareBytes(x, y);
        }
        if (n.relation == "<") return order < 0;
        if (n.relation == "<=") return order <= 0;
        if (n.relation == ">") return order > 0;
        // Only ">=" is left here, since readNeg admits no other relation.
        return order >= 0;
    }

    std::string text;
    std::vector<Token> tokens;
    // Index of the parser's current token, advanced by accept, readOperand and readNeg.
    std::size_t next = 0;
    std::vector<Operand*> operands;  // in the order of the text
    // Null only for an empty text.
    std::unique_ptr<Node> root;
};

}  // namespace relam::plain

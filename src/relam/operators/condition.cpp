/*
 * Parses selection conditions into a postfix program and evaluates it row by row. readCondition
 * splits the text with Lexer, hands each side of a comparison to ValueReader, and orders not, and
 * and or with a shunting-yard stack. The result is a ConditionTree: its comparisons, plus a
 * program of Compare, Not, And and Or steps. Condition binds a tree to a schema, turning attribute
 * names into positions and computed sides into BoundValues. matches then runs the program on a
 * stack of booleans. Equality compares texts. Ordering compares decimals when both sides read as
 * numbers, and otherwise compares texts; the first such text ordering of a number against a
 * non-number is kept for a warning.
 */
#include "relam/operators/condition.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string_view>

#include "errors.h"
#include "relam/model/decimal.h"
#include "relam/model/nameindex.h"
#include "relam/operators/likepattern.h"
#include "relam/operators/nullvalue.h"
#include "relam/operators/parameterlist.h"

namespace relam {

namespace {

// A run of these characters is read as one relation token, for example "<=" or "!=".
bool isRelationChar(char c) {
    return c == '=' || c == '!' || c == '<' || c == '>';
}

// Bad marks a quote that is never closed.
enum class TokenKind { Word, Quoted, Relation, Open, Close, And, Or, Not, End, Bad };

// The symbols that textbooks write connectives and relations with.
struct SymbolSpelling {
    std::string_view text;
    TokenKind kind;
};
// Multi-byte UTF-8 spellings. They are tested before a word is read, so "a∧b" splits into a, ∧ and
// b.
constexpr SymbolSpelling kSymbols[] = {
    {"∧", TokenKind::And},      {"∨", TokenKind::Or},       {"¬", TokenKind::Not},
    {"≠", TokenKind::Relation}, {"≤", TokenKind::Relation}, {"≥", TokenKind::Relation},
};

// The symbol of kSymbols that `text` holds at `pos`, if any.
const SymbolSpelling* symbolAt(std::string_view text, std::size_t pos) {
    // compare() stops at the end of text, so a symbol cut short by the end does not match. Callers
    // keep pos below the size.
    for (const SymbolSpelling& s : kSymbols) {
        if (text.compare(pos, s.text.size(), s.text) == 0) return &s;
    }
    return nullptr;
}

bool endsWord(std::string_view text, std::size_t pos) {
    // Non-ASCII bytes stay inside a word unless they start one of kSymbols.
    const char c = text[pos];
    return isBlank(c) || c == '\'' || c == '(' || c == ')' || isRelationChar(c) ||
           (static_cast<unsigned char>(c) >= 0x80 && symbolAt(text, pos) != nullptr);
}

// Whether `word` is `keyword` (lower case) in any letter case, as textbooks write "AND".
bool isKeyword(std::string_view word, std::string_view keyword) {
    // Only `word` is lowered, and only for ASCII letters, so `keyword` must already be lower case.
    return word.size() == keyword.size() &&
           std::equal(word.begin(), word.end(), keyword.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
}

struct Token {
    TokenKind kind;
    std::string_view text;  // a word, a quoted text without its quotes, or a relation
    std::size_t offset;     // of its first byte
};

// next() skips blanks and returns one token. position() and seek() let the parser hand the text to
// a ValueReader and then resume where the value ended.
class Lexer {
  public:
    explicit Lexer(std::string_view text) : text(text) {}

    Token next() {
        while (pos < text.size() && isBlank(text[pos])) ++pos;
        // At the end, every further call keeps returning End.
        if (pos == text.size()) return {TokenKind::End, {}, pos};
        std::size_t start = pos;
        char c = text[pos];
        if (c == '(' || c == ')') {
            ++pos;
            return {c == '(' ? TokenKind::Open : TokenKind::Close, text.substr(start, 1), start};
        }
        // For example, in 'it''s' the first quote found is at 3, followed by another quote, so the
        // search resumes at 5 and closes at 6. The token text is it''s, with the doubled quote
        // still in it.
        if (c == '\'') {
            // A quote inside the text is written twice.
            std::size_t close = text.find('\'', start + 1);
            while (close != std::string_view::npos && close + 1 < text.size() &&
                   text[close + 1] == '\'')
                close = text.find('\'', close + 2);
            // The scan moves to the end, so the token after Bad is End.
            if (close == std::string_view::npos) {
                pos = text.size();
                return {TokenKind::Bad, {}, start};
            }
            pos = close + 1;
            return {TokenKind::Quoted, text.substr(start + 1, close - start - 1), start};
        }
        // "=<" or "=!" are also taken as one token; readRelation refuses them later.
        if (isRelationChar(c)) {
            while (pos < text.size() && isRelationChar(text[pos])) ++pos;
            const std::string_view relation = text.substr(start, pos - start);
            // A "!" alone is "not", as "!=" is "not equal".
            return {relation == "!" ? TokenKind::Not : TokenKind::Relation, relation, start};
        }
        if (const SymbolSpelling* symbol = symbolAt(text, pos)) {
            pos += symbol->text.size();
            return {symbol->kind, symbol->text, start};
        }
        while (pos < text.size() && !endsWord(text, pos)) ++pos;
        std::string_view word = text.substr(start, pos - start);
        // A keyword is recognised only as a whole word in any case, so "andy" stays a Word.
        if (isKeyword(word, "and")) return {TokenKind::And, word, start};
        if (isKeyword(word, "or")) return {TokenKind::Or, word, start};
        if (isKeyword(word, "not")) return {TokenKind::Not, word, start};
        return {TokenKind::Word, word, start};
    }

    std::size_t position() const { return pos; }
    void seek(std::size_t offset) { pos = offset; }

  private:
    std::string_view text;
    std::size_t pos = 0;
};

// The names that more than one attribute of the schema has, sorted. Found by sorting rather
// than hashing, so that no choice of names can make it slow.
std::vector<std::string> repeatedNames(const Attributes& schema) {
    // For example, the names b, a, b, b sort to a, b, b, b. The check against repeated.back()
    // records b only once.
    std::vector<std::string> names;
    names.reserve(schema.entries().size());
    for (const Attribute& entry : schema.entries()) names.push_back(entry.getSecond());
    std::sort(names.begin(), names.end());
    std::vector<std::string> repeated;
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (names[i] == names[i - 1] && (repeated.empty() || repeated.back() != names[i]))
            repeated.push_back(names[i]);
    }
    return repeated;
}

// Only exact spellings match. "<>" and "==" are aliases, and both "!=" and "<>" become NotEqual.
bool readRelation(std::string_view text, ConditionTree::Relation& relation) {
    using Relation = ConditionTree::Relation;
    static const struct {
        std::string_view text;
        Relation relation;
    } kRelations[] = {
        {"=", Relation::Equal},         {"!=", Relation::NotEqual},    {"<>", Relation::NotEqual},
        {"<", Relation::Less},          {"<=", Relation::LessEqual},   {">", Relation::Greater},
        {">=", Relation::GreaterEqual}, {"==", Relation::Equal},       {"≠", Relation::NotEqual},
        {"≤", Relation::LessEqual},     {"≥", Relation::GreaterEqual},
    };
    for (const auto& r : kRelations) {
        if (r.text == text) {
            relation = r.relation;
            return true;
        }
    }
    return false;
}

}  // namespace

ConditionTree readCondition(const std::string& text) {
    // Positions are counted within the condition text alone.
    SourceLocator locator(text);
    return readCondition(text, locator);
}

bool startsConditionSymbol(std::string_view text, std::size_t pos) {
    // Whether one of the symbol spellings (∧ ∨ ¬ ≠ ≤ ≥) starts at pos.
    return pos < text.size() && symbolAt(text, pos) != nullptr;
}

ConditionTree readCondition(const std::string& text, SourceLocator& locator) {
    using Relation = ConditionTree::Relation;
    using Step = ConditionTree::Step;
    ConditionTree tree;
    tree.text = text;
    tree.at = locator.at(0);
    // An empty condition has an empty program, which matches() accepts for every row.
    if (text.empty()) return tree;
    // Operators waiting for their right operand, and open parentheses: the shunting-yard stack,
    // which replaces recursion so that deep nesting costs heap, not call stack.
    enum class Pending : std::uint8_t { Open, Not, And, Or };
    struct Waiting {
        Pending kind;
        Position at;
    };
    std::vector<Waiting> pending;
    // Moves the top waiting operator into the program. Its callers stop at an Open, so anything
    // here that is not Not or And is Or.
    auto emitTop = [&] {
        Waiting p = pending.back();
        pending.pop_back();
        tree.program.push_back({p.kind == Pending::Not   ? Step::Not
                                : p.kind == Pending::And ? Step::And
                                                         : Step::Or,
                                -1, p.at});
    };
    // Runs once an operand is complete, so a not applies only to the comparison or group right
    // after it. For example, "not a = 1 and b = 2" gives Compare, Not, Compare, And.
    auto emitNots = [&] {
        while (!pending.empty() && pending.back().kind == Pending::Not) emitTop();
    };
    // Raises the report of a token that does not fit where `expected` was.
    auto misfitAt = [&text, &locator](std::size_t offset, std::string_view token,
                                      const char* expected) {
        // Returns the error; the callers throw it.
        const Position at = locator.at(offset);
        return errors::invalidCondition(text, std::string(token), expected, at.line, at.column);
    };
    auto misfit = [&misfitAt, &text](const Token& t, const char* expected) {
        // A Quoted token's text excludes its quotes, so the shown span is its size plus 2. A Bad
        // token shows only its opening quote.
        if (t.kind == TokenKind::Quoted || t.kind == TokenKind::Bad) {
            // Shown with its quotes, or the lone quote that opens no text.
            const std::size_t close =
                t.kind == TokenKind::Bad ? t.offset + 1 : t.offset + t.text.size() + 2;
            return misfitAt(t.offset, std::string_view(text).substr(t.offset, close - t.offset),
                            expected);
        }
        return misfitAt(t.offset, t.text, expected);
    };
    const char* const kOperand = "an attribute, a value, not or '('";
    const char* const kConnective = "and, or, ')' or the end of the condition";
    const char* const kRelation = "a comparison (= != <> < <= > >=) or is null";

    // The reader works on the whole text from `offset`. Its misfit and depth callbacks throw, so
    // read() returns only a complete value.
    auto valueReader = [&text, &misfitAt](std::size_t offset) {
        return ValueReader(
            text, offset,
            [&misfitAt](const ValueMisfit& m) { throw misfitAt(m.offset, m.token, m.expected); },
            [&text] {
                throw errors::expressionTooDeep(errors::signatures::kSelect, text, kDeepestValue);
            });
    };
    auto startsValueAt = [&valueReader](std::size_t offset) {
        return valueReader(offset).startsValue();
    };
    // A side of a comparison: a lone attribute or constant as the plain comparison reads it, a
    // computed value otherwise.
    auto operandOfValue = [&locator, &text](ValueExpression value, std::size_t start,
                                            std::size_t end) {
        // A plain value is a single step: an attribute (word) or a constant.
        ConditionTree::Operand o;
        o.at = locator.at(start);
        const ValueExpression::Step& only = value.program.front();
        if (value.isPlain()) {
            o.word = only.op == ValueExpression::Op::Attribute;
            o.text = only.text;
            return o;
        }
        const std::string_view written = std::string_view(text).substr(start, end - start);
        // The written form is kept only when it holds no blanks, quotes or parentheses. Binding
        // later takes it as one attribute if the schema has that name, for example a-b.
        if (written.find_first_of(" \t\r\n'()") == std::string_view::npos)
            o.run = std::string(written);
        o.text = value.text;
        o.value = std::make_shared<const ValueExpression>(std::move(value));
        return o;
    };
    Lexer lexer(text);
    auto readOperandAt = [&](std::size_t offset, bool listed = false) {
        // In a list, "," ends the item, so the next item is read separately.
        ValueReader reader = valueReader(offset);
        if (listed) reader.inList();
        if (!reader.startsValue()) reader.failed("an attribute or a value");
        // The operand's position is its first non-blank character, not the offset where the reader
        // began.
        const std::size_t start = text.find_first_not_of(" \t\r\n", offset);
        ValueExpression value = reader.read();
        lexer.seek(reader.position());
        return operandOfValue(std::move(value), start, reader.position());
    };
    auto compare = [&tree](const ConditionTree::Operand& left, Relation relation,
                           ConditionTree::Operand right) {
        // Each comparison gets the next index. Its Compare step is placed at the left side.
        tree.comparisons.push_back({left, relation, std::move(right)});
        tree.program.push_back(
            {Step::Compare, static_cast<int>(tree.comparisons.size() - 1), left.at});
    };
    auto isWordLike = [](const Token& t, std::string_view lowerWord) {
        if (t.kind != TokenKind::Word || t.text.size() != lowerWord.size()) return false;
        for (std::size_t k = 0; k < t.text.size(); ++k) {
            if (std::tolower(static_cast<unsigned char>(t.text[k])) != lowerWord[k]) return false;
        }
        return true;
    };
    // What follows a comparison's left side, up to the end of the comparison.
    auto readComparisonAfter = [&](ConditionTree::Operand left) {
        Token op = lexer.next();
        const Position at = left.at;
        bool negated = false;
        // not is accepted only before like, ilike, in or between, so "a not = 1" raises.
        if (op.kind == TokenKind::Not || isWordLike(op, "not")) {
            negated = true;
            op = lexer.next();
            if (!isWordLike(op, "like") && !isWordLike(op, "ilike") && !isWordLike(op, "in") &&
                !isWordLike(op, "between"))
                throw misfit(op, "like, ilike, in or between");
        }
        if (!negated && op.kind == TokenKind::Word && isKeyword(op.text, "is")) {
            Token next = lexer.next();
            Relation relation = Relation::IsNull;
            if (next.kind == TokenKind::Not) {
                relation = Relation::IsNotNull;
                next = lexer.next();
            }
            if (next.kind != TokenKind::Word || !isKeyword(next.text, "null"))
                throw misfit(next, "null");
            // is [not] null has no right side, so the right operand is left empty.
            compare(left, relation, {});
        } else if (!negated && op.kind == TokenKind::Relation) {
            Relation relation;
            if (!readRelation(op.text, relation)) throw misfit(op, kRelation);
            ConditionTree::Operand right = readOperandAt(lexer.position());
            // "a = 'x' || b = 'y'" joins two comparisons with ||, as C does, where or was meant.
            if (right.value && right.value->lastJoin != std::string::npos) {
                // The lexer looks one token ahead and then goes back, so a plain "||" join is left
                // as it was read.
                const std::size_t after = lexer.position();
                const bool another = lexer.next().kind == TokenKind::Relation;
                lexer.seek(after);
                if (another) throw misfitAt(right.value->lastJoin, "||", kConnective);
            }
            compare(left, relation, std::move(right));
        } else if (isWordLike(op, "like") || isWordLike(op, "ilike")) {
            compare(left, isWordLike(op, "like") ? Relation::Like : Relation::ILike,
                    readOperandAt(lexer.position()));
        } else if (isWordLike(op, "in")) {
            // Each item becomes an Equal comparison, joined by Or from the second item on. For
            // example, "a in (1, 2, 3)" gives Cmp Cmp Or Cmp Or. "a in ()" raises, because
            // readOperandAt demands a value.
            ValueReader list = valueReader(lexer.position());
            if (!list.take('(')) list.failed("'('");
            lexer.seek(list.position());
            for (bool first = true;; first = false) {
                compare(left, Relation::Equal, readOperandAt(lexer.position(), true));
                if (!first) tree.program.push_back({Step::Or, -1, at});
                ValueReader rest = valueReader(lexer.position());
                rest.inList();  // so that ",3" is a comma and a number, not one name
                if (rest.take(',')) {
                    lexer.seek(rest.position());
                    continue;
                }
                if (!rest.take(')')) rest.failed("',' or ')'");
                lexer.seek(rest.position());
                break;
            }
        } else if (isWordLike(op, "between")) {
            // between is inclusive at both ends, left >= low and left <= high. Its and must be the
            // connective token.
            compare(left, Relation::GreaterEqual, readOperandAt(lexer.position()));
            const Token and_ = lexer.next();
            if (and_.kind != TokenKind::And) throw misfit(and_, "and");
            compare(left, Relation::LessEqual, readOperandAt(lexer.position()));
            tree.program.push_back({Step::And, -1, at});
        } else {
            throw misfit(op, kRelation);
        }
        // The not of "not like/in/between" applies to the whole group, after its And or Or steps.
        if (negated) tree.program.push_back({Step::Not, -1, at});
        emitNots();
    };

    // The parser alternates between these states. After an operand, only a connective, ")" or the
    // end may follow.
    bool expect_operand = true;
    for (bool done = false; !done;) {
        Token t = lexer.next();
        if (expect_operand) {
            if (t.kind == TokenKind::Not) {
                // A not has no left operand. It waits for emitNots once the next operand or group
                // completes.
                pending.push_back({Pending::Not, locator.at(t.offset)});
            } else if (t.kind == TokenKind::Open) {
                // Parentheses around a condition, or around a value that a comparison starts
                // with ("(a + 1) * 2 > 3"): the value, read first, tells how many close in it.
                std::vector<std::size_t> openedAt{t.offset};
                // Every "(" right after the first one is collected, with blanks allowed between
                // them.
                std::size_t after = t.offset + 1;
                for (;;) {
                    while (after < text.size() && isBlank(text[after])) ++after;
                    if (after == text.size() || text[after] != '(') break;
                    openedAt.push_back(after++);
                }
                ValueReader reader = valueReader(after);
                // readEnclosed leaves in `opens` how many of these parentheses stay open after the
                // value. Only those become Open entries below.
                std::size_t opens = openedAt.size();
                std::optional<ConditionTree::Operand> left;
                if (reader.startsValue()) {
                    ValueExpression value = reader.readEnclosed(openedAt, opens);
                    // The value starts at the outermost parenthesis that closed in it.
                    const std::size_t start = opens < openedAt.size()
                                                  ? openedAt[opens]
                                                  : text.find_first_not_of(" \t\r\n", after);
                    left = operandOfValue(std::move(value), start, reader.position());
                }
                for (std::size_t k = 0; k < opens; ++k)
                    pending.push_back({Pending::Open, locator.at(openedAt[k])});
                // No value starts after the parentheses, for example "(not a = 1)". They are all
                // condition parentheses, and parsing resumes after them.
                if (!left) {
                    lexer.seek(after);
                    continue;
                }
                lexer.seek(reader.position());
                readComparisonAfter(std::move(*left));
                expect_operand = false;
            } else if (t.kind != TokenKind::End && t.kind != TokenKind::Close &&
                       t.kind != TokenKind::Relation && startsValueAt(t.offset)) {
                ValueReader reader = valueReader(t.offset);
                ValueExpression value = reader.read();
                lexer.seek(reader.position());
                readComparisonAfter(operandOfValue(std::move(value), t.offset, reader.position()));
                expect_operand = false;
            } else {
                throw misfit(t, kOperand);
            }
            continue;
        }
        switch (t.kind) {
            // Only waiting ands are emitted, so and binds tighter than or, and equal operators
            // group to the left.
            case TokenKind::And:
                while (!pending.empty() && pending.back().kind == Pending::And) emitTop();
                pending.push_back({Pending::And, locator.at(t.offset)});
                expect_operand = true;
                break;
            case TokenKind::Or:
                // For example, "a=1 or b=2 and c=3" gives C1 C2 C3 And Or, while "a=1 and b=2 or
                // c=3" gives C1 C2 And C3 Or.
                while (!pending.empty() &&
                       (pending.back().kind == Pending::And || pending.back().kind == Pending::Or))
                    emitTop();
                pending.push_back({Pending::Or, locator.at(t.offset)});
                expect_operand = true;
                break;
            case TokenKind::Close:
                while (!pending.empty() && pending.back().kind != Pending::Open) emitTop();
                // No Open is waiting, so this ")" has no match.
                if (pending.empty()) throw misfit(t, "and, or or the end of the condition");
                pending.pop_back();
                // Nots that waited before the "(" now apply to the finished group.
                emitNots();
                break;
            case TokenKind::End:
                while (!pending.empty()) {
                    // The reported parenthesis is the latest one left unclosed.
                    if (pending.back().kind == Pending::Open) {
                        const Position open = pending.back().at;
                        throw errors::unclosedConditionParenthesis(text, open.line, open.column);
                    }
                    emitTop();
                }
                done = true;
                break;
            default:
                // An operand or "(" came where a connective was expected.
                throw misfit(t, kConnective);
        }
    }
    return tree;
}

Condition::Condition(const std::string& text, const Attributes& schema)
    : Condition(readCondition(text), schema) {}

Condition::Condition(const ConditionTree& tree, const Attributes& schema)
    : program(tree.program), watchingTextOrdering(errors::warningsWanted()) {
    std::optional<NameIndex> names;
    std::vector<std::string> repeated;
    auto positionOf = [&](const std::string& name, const Position& at) {
        // The name index is built only on the first lookup, so a condition of constants alone
        // builds none.
        if (!names) {
            names.emplace(schema);
            repeated = repeatedNames(schema);
        }
        const int position = names->indexOf(name);
        if (position < 0)
            throw errors::unknownAttribute(errors::signatures::kSelect, name, names->names())
                .placedAt(at.line, at.column);
        // Reading the first of them would quietly compare the wrong values.
        if (std::binary_search(repeated.begin(), repeated.end(), name))
            throw errors::ambiguousAttribute(name).placedAt(at.line, at.column);
        return position;
    };
    comparisons.reserve(tree.comparisons.size());
    // Only a well-formed text has its names looked up, left to right.
    for (const ConditionTree::Comparison& c : tree.comparisons) {
        // The fields are position, text, number and value. -1 means no attribute and no computed
        // value.
        Comparison bound{{-1, c.left.text, false, -1}, c.relation, {-1, c.right.text, false, -1}};
        // like and ilike always go through holdsComputed.
        bound.computed = c.relation == Relation::Like || c.relation == Relation::ILike;
        for (auto [o, written] :
             {std::make_pair(&bound.left, &c.left), std::make_pair(&bound.right, &c.right)}) {
            if (written->value) {
                if (!written->run.empty()) {
                    if (!names) {
                        names.emplace(schema);
                        repeated = repeatedNames(schema);
                    }
                    // If the whole written form names an attribute, the side is bound to that
                    // attribute instead of being computed.
                    if (names->indexOf(written->run) >= 0) {
                        o->position = positionOf(written->run, written->at);
                        continue;
                    }
                }
                // Otherwise the side refers to a BoundValue by its index, and names inside it are
                // resolved by positionOf and reported at this operand's position.
                o->value = static_cast<int>(values.size());
                const Position at = written->at;
                values.push_back(std::make_shared<const BoundValue>(
                    *written->value,
                    [&positionOf, &at](const std::string& name) { return positionOf(name, at); }));
                bound.computed = true;
                continue;
            }
            // A word that reads as a number stays a constant, so unquoted 3 is never looked up.
            // Quoted text is not a word, so it is never looked up either.
            o->number = readDecimal(o->text).has_value();
            if (!written->word || o->number) continue;
            o->position = positionOf(o->text, written->at);
        }
        comparisons.push_back(std::move(bound));
    }
}

std::optional<std::string_view> Condition::sideText(const Operand& o, const Data* row,
                                                    std::string& scratch) const {
    // A computed side writes its text into `scratch`. The view stays valid until that same buffer
    // is written again, which is why each side has its own buffer.
    if (o.value >= 0) {
        if (!values[static_cast<std::size_t>(o.value)]->compute(row, scratch)) return std::nullopt;
        return std::string_view(scratch);
    }
    if (o.position < 0) return std::string_view(o.text);
    if (isNull(row[o.position])) return std::nullopt;
    return std::string_view(row[o.position].textValue());
}

bool Condition::holdsComputed(const Comparison& c, const Data* row) const {
    const std::optional<std::string_view> a = sideText(c.left, row, leftScratch);
    // Only the left side is read for the null tests; the right side is never computed for them.
    if (c.relation == Relation::IsNull) return !a;
    if (c.relation == Relation::IsNotNull) return a.has_value();
    const std::optional<std::string_view> b = sideText(c.right, row, rightScratch);
    // NULL stands for no value, which nothing equals, orders against or matches.
    if (!a || !b) return false;
    switch (c.relation) {
        case Relation::Like:
        case Relation::ILike:
            return likeMatches(*a, *b, c.relation == Relation::ILike);
        case Relation::Equal:
            return *a == *b;
        case Relation::NotEqual:
            return *a != *b;
        default:
            break;
    }
    return orderHolds(c, *a, *b);
}

// Comparisons without computed sides or like come here. Each side is a column's text or a
// constant.
bool Condition::holds(const Comparison& c, const Data* row) const {
    const bool leftNull = c.left.position >= 0 && isNull(row[c.left.position]);
    if (c.relation == Relation::IsNull) return leftNull;
    if (c.relation == Relation::IsNotNull) return !leftNull;
    // NULL stands for no value, which nothing equals and nothing orders against.
    if (leftNull || (c.right.position >= 0 && isNull(row[c.right.position]))) return false;
    std::string_view a = c.left.position >= 0 ? std::string_view(row[c.left.position].textValue())
                                              : std::string_view(c.left.text);
    std::string_view b = c.right.position >= 0 ? std::string_view(row[c.right.position].textValue())
                                               : std::string_view(c.right.text);
    // Equality compares texts, so 1.0 = 1 is false, while ordering reads both sides as decimals.
    if (c.relation == Relation::Equal) return a == b;
    if (c.relation == Relation::NotEqual) return a != b;
    return orderHolds(c, a, b);
}

bool Condition::orderHolds(const Comparison& c, std::string_view a, std::string_view b) const {
    int order;
    std::optional<Decimal> x = readDecimal(a);
    // The right side is parsed only when the left side is a number. For example, for "10" < "9",
    // both sides are decimals, 10 > 9, so the result is false; as texts it would be true.
    std::optional<Decimal> y = x ? readDecimal(b) : std::nullopt;
    if (x && y) {
        order = compareDecimals(*x, *y);
    } else {
        // A decimal compared with a text is ordered as text, and here it may be noted for a
        // warning.
        if (watchingTextOrdering) noteTextOrdering(c, a, b, x.has_value());
        // char_traits<char> compares as unsigned char: the byte order.
        order = a.compare(b);
    }
    switch (c.relation) {
        case Relation::Less:
            return order < 0;
        case Relation::LessEqual:
            return order <= 0;
        case Relation::Greater:
            return order > 0;
        default:
            // The callers return earlier for every other relation, so this case is GreaterEqual.
            return order >= 0;
    }
}

void Condition::noteTextOrdering(const Comparison& c, std::string_view a, std::string_view b,
                                 bool leftIsNumber) const {
    // The number flag of a plain constant was set at binding. For any other side, b is read again.
    const bool rightIsNumber =
        c.right.position < 0 && c.right.value < 0 ? c.right.number : readDecimal(b).has_value();
    // Two texts are ordered as texts, as they should be.
    if (leftIsNumber == rightIsNumber) return;
    // The texts are copied because a and b may point into a row or a scratch buffer.
    Operand left{c.left.position, std::string(a), leftIsNumber, c.left.value};
    Operand right{c.right.position, std::string(b), rightIsNumber, c.right.value};
    // rowsTested was already incremented for this row, so rowsTested - 1 is its 0-based index.
    // Only the first such row is kept, since watching stops here.
    textOrdering = leftIsNumber ? TextOrdering{right, left, rowsTested - 1}
                                : TextOrdering{left, right, rowsTested - 1};
    watchingTextOrdering = false;
}

void Condition::warnOfTextOrdering(std::string_view operation, const Attributes& schema,
                                   const RowOf& rowOf) const {
    if (!textOrdering) return;
    // A computed value is named as written, and its row is that of its first attribute.
    auto positionOf = [this](const Operand& o) {
        // A computed value is located by the first attribute its steps read. With none, it gets no
        // name and row 0.
        if (o.value < 0) return o.position;
        for (const BoundValue::ReadStep& step :
             values[static_cast<std::size_t>(o.value)]->steps()) {
            if (step.position >= 0) return step.position;
        }
        return -1;
    };
    auto nameOf = [&](const Operand& o) {
        if (positionOf(o) < 0) return std::string();
        return o.value >= 0 ? values[static_cast<std::size_t>(o.value)]->text()
                            : schema.at(o.position).getSecond();
    };
    const std::string textName = nameOf(textOrdering->text);
    const std::string numberName = nameOf(textOrdering->number);
    auto compared = [&](const Operand& o, const std::string& name) {
        const int position = positionOf(o);
        return errors::ComparedValue{o.text, name,
                                     position < 0 ? 0 : rowOf(position, textOrdering->tested)};
    };
    // The text side is reported first, then the number side.
    errors::warnComparedAsText(operation, compared(textOrdering->text, textName),
                               compared(textOrdering->number, numberName));
}

bool Condition::matches(const Data* row) const {
    // Every call is counted, even with an empty program, so noteTextOrdering's row index stays
    // accurate.
    ++rowsTested;
    if (program.empty()) return true;
    // `stack` is reused across calls. A program from readCondition leaves exactly one value on it.
    stack.clear();
    for (const Step& step : program) {
        switch (step.kind) {
            case Step::Compare: {
                const Comparison& c = comparisons[static_cast<std::size_t>(step.comparison)];
                stack.push_back(c.computed ? holdsComputed(c, row) : holds(c, row));
                break;
            }
            case Step::Not:
                stack.back() = !stack.back();
                break;
            case Step::And:
            case Step::Or: {
                // Both operands were already computed, so there is no short-circuit: every
                // comparison in the program is evaluated for each row.
                bool right = stack.back();
                stack.pop_back();
                stack.back() =
                    step.kind == Step::And ? (stack.back() && right) : (stack.back() || right);
                break;
            }
        }
    }
    return stack.back();
}

std::vector<Condition::ReadComparison> Condition::readComparisons() const {
    // Indexed by the Relation's value, so these texts must follow the order of
    // ConditionTree::Relation. "<>" is shown as "!=".
    static const char* const kRelationTexts[] = {"=",  "!=",      "<",           "<=",   ">",
                                                 ">=", "is null", "is not null", "like", "ilike"};
    std::vector<ReadComparison> read;
    read.reserve(comparisons.size());
    for (const Comparison& c : comparisons) {
        auto valueOf = [this](const Operand& o) {
            return o.value >= 0 ? values[static_cast<std::size_t>(o.value)].get() : nullptr;
        };
        read.push_back({c.left.position, c.left.text,
                        kRelationTexts[static_cast<std::size_t>(c.relation)], c.right.position,
                        c.right.text, valueOf(c.left), valueOf(c.right)});
    }
    return read;
}

}  // namespace relam

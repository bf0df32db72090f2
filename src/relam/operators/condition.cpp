#include "relam/operators/condition.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "errors.h"
#include "relam/model/decimal.h"
#include "relam/model/nameindex.h"
#include "relam/operators/nullvalue.h"
#include "relam/operators/parameterlist.h"

namespace relam {

namespace {

bool isRelationChar(char c) {
    return c == '=' || c == '!' || c == '<' || c == '>';
}

enum class TokenKind { Word, Quoted, Relation, Open, Close, And, Or, Not, End, Bad };

// The symbols that textbooks write connectives and relations with.
struct SymbolSpelling {
    std::string_view text;
    TokenKind kind;
};
constexpr SymbolSpelling kSymbols[] = {
    {"∧", TokenKind::And},      {"∨", TokenKind::Or},       {"¬", TokenKind::Not},
    {"≠", TokenKind::Relation}, {"≤", TokenKind::Relation}, {"≥", TokenKind::Relation},
};

// The symbol of kSymbols that `text` holds at `pos`, if any.
const SymbolSpelling* symbolAt(std::string_view text, std::size_t pos) {
    for (const SymbolSpelling& s : kSymbols) {
        if (text.compare(pos, s.text.size(), s.text) == 0) return &s;
    }
    return nullptr;
}

bool endsWord(std::string_view text, std::size_t pos) {
    const char c = text[pos];
    return isBlank(c) || c == '\'' || c == '(' || c == ')' || isRelationChar(c) ||
           (static_cast<unsigned char>(c) >= 0x80 && symbolAt(text, pos) != nullptr);
}

// Whether `word` is `keyword` (lower case) in any letter case, as textbooks write "AND".
bool isKeyword(std::string_view word, std::string_view keyword) {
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

class Lexer {
  public:
    explicit Lexer(std::string_view text) : text(text) {}

    Token next() {
        while (pos < text.size() && isBlank(text[pos])) ++pos;
        if (pos == text.size()) return {TokenKind::End, {}, pos};
        std::size_t start = pos;
        char c = text[pos];
        if (c == '(' || c == ')') {
            ++pos;
            return {c == '(' ? TokenKind::Open : TokenKind::Close, text.substr(start, 1), start};
        }
        if (c == '\'') {
            // A quote inside the text is written twice.
            std::size_t close = text.find('\'', start + 1);
            while (close != std::string_view::npos && close + 1 < text.size() &&
                   text[close + 1] == '\'')
                close = text.find('\'', close + 2);
            if (close == std::string_view::npos) {
                pos = text.size();
                return {TokenKind::Bad, {}, start};
            }
            pos = close + 1;
            return {TokenKind::Quoted, text.substr(start + 1, close - start - 1), start};
        }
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
        if (isKeyword(word, "and")) return {TokenKind::And, word, start};
        if (isKeyword(word, "or")) return {TokenKind::Or, word, start};
        if (isKeyword(word, "not")) return {TokenKind::Not, word, start};
        return {TokenKind::Word, word, start};
    }

  private:
    std::string_view text;
    std::size_t pos = 0;
};

// The names that more than one attribute of the schema has, sorted. Found by sorting rather
// than hashing, so that no choice of names can make it slow.
std::vector<std::string> repeatedNames(const Attributes& schema) {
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
    SourceLocator locator(text);
    return readCondition(text, locator);
}

ConditionTree readCondition(const std::string& text, SourceLocator& locator) {
    using Relation = ConditionTree::Relation;
    using Step = ConditionTree::Step;
    ConditionTree tree;
    tree.text = text;
    tree.at = locator.at(0);
    if (text.empty()) return tree;
    // Operators waiting for their right operand, and open parentheses: the shunting-yard stack,
    // which replaces recursion so that deep nesting costs heap, not call stack.
    enum class Pending : std::uint8_t { Open, Not, And, Or };
    struct Waiting {
        Pending kind;
        Position at;
    };
    std::vector<Waiting> pending;
    auto emitTop = [&] {
        Waiting p = pending.back();
        pending.pop_back();
        tree.program.push_back({p.kind == Pending::Not   ? Step::Not
                                : p.kind == Pending::And ? Step::And
                                                         : Step::Or,
                                -1, p.at});
    };
    auto emitNots = [&] {
        while (!pending.empty() && pending.back().kind == Pending::Not) emitTop();
    };
    auto operandOf = [&locator](const Token& t) {
        ConditionTree::Operand o;
        o.word = t.kind == TokenKind::Word;
        o.text = std::string(t.text);
        if (!o.word) {
            std::string single;
            for (std::size_t i = 0; i < o.text.size(); ++i) {
                single += o.text[i];
                if (o.text[i] == '\'' && i + 1 < o.text.size()) ++i;
            }
            o.text = std::move(single);
        }
        o.at = locator.at(t.offset);
        return o;
    };
    auto isOperand = [](const Token& t) {
        return t.kind == TokenKind::Word || t.kind == TokenKind::Quoted;
    };

    // Raises the report of a token that does not fit where `expected` was.
    auto misfit = [&text, &locator](const Token& t, const char* expected) {
        std::string shown;
        if (t.kind == TokenKind::Quoted) {
            shown = "'" + std::string(t.text) + "'";
        } else if (t.kind == TokenKind::Bad) {
            shown = "'";
        } else {
            shown = std::string(t.text);
        }
        const Position at = locator.at(t.offset);
        return errors::invalidCondition(text, shown, expected, at.line, at.column);
    };
    const char* const kOperand = "an attribute, a value, not or '('";
    const char* const kConnective = "and, or, ')' or the end of the condition";

    Lexer lexer(text);
    bool expect_operand = true;
    for (bool done = false; !done;) {
        Token t = lexer.next();
        if (expect_operand) {
            if (t.kind == TokenKind::Not) {
                pending.push_back({Pending::Not, locator.at(t.offset)});
            } else if (t.kind == TokenKind::Open) {
                pending.push_back({Pending::Open, locator.at(t.offset)});
            } else if (isOperand(t)) {
                Token op = lexer.next();
                Relation relation;
                ConditionTree::Operand right;
                if (op.kind == TokenKind::Word && isKeyword(op.text, "is")) {
                    Token next = lexer.next();
                    relation = Relation::IsNull;
                    if (next.kind == TokenKind::Not) {
                        relation = Relation::IsNotNull;
                        next = lexer.next();
                    }
                    if (next.kind != TokenKind::Word || !isKeyword(next.text, "null"))
                        throw misfit(next, "null");
                } else {
                    if (op.kind != TokenKind::Relation || !readRelation(op.text, relation))
                        throw misfit(op, "a comparison (= != <> < <= > >=) or is null");
                    Token second = lexer.next();
                    if (!isOperand(second)) throw misfit(second, "an attribute or a value");
                    right = operandOf(second);
                }
                ConditionTree::Operand left = operandOf(t);
                const Position at = left.at;
                tree.comparisons.push_back({std::move(left), relation, std::move(right)});
                tree.program.push_back(
                    {Step::Compare, static_cast<int>(tree.comparisons.size() - 1), at});
                emitNots();
                expect_operand = false;
            } else {
                throw misfit(t, kOperand);
            }
            continue;
        }
        switch (t.kind) {
            case TokenKind::And:
                while (!pending.empty() && pending.back().kind == Pending::And) emitTop();
                pending.push_back({Pending::And, locator.at(t.offset)});
                expect_operand = true;
                break;
            case TokenKind::Or:
                while (!pending.empty() &&
                       (pending.back().kind == Pending::And || pending.back().kind == Pending::Or))
                    emitTop();
                pending.push_back({Pending::Or, locator.at(t.offset)});
                expect_operand = true;
                break;
            case TokenKind::Close:
                while (!pending.empty() && pending.back().kind != Pending::Open) emitTop();
                if (pending.empty()) throw misfit(t, "and, or or the end of the condition");
                pending.pop_back();
                emitNots();
                break;
            case TokenKind::End:
                while (!pending.empty()) {
                    if (pending.back().kind == Pending::Open) {
                        const Position open = pending.back().at;
                        throw errors::unclosedConditionParenthesis(text, open.line, open.column);
                    }
                    emitTop();
                }
                done = true;
                break;
            default:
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
    comparisons.reserve(tree.comparisons.size());
    // Only a well-formed text has its names looked up, left to right.
    for (const ConditionTree::Comparison& c : tree.comparisons) {
        Comparison bound{{-1, c.left.text}, c.relation, {-1, c.right.text}};
        for (auto [o, written] :
             {std::make_pair(&bound.left, &c.left), std::make_pair(&bound.right, &c.right)}) {
            o->number = readDecimal(o->text).has_value();
            if (!written->word || o->number) continue;
            if (!names) {
                names.emplace(schema);
                repeated = repeatedNames(schema);
            }
            o->position = names->indexOf(o->text);
            const Position at = written->at;
            if (o->position < 0)
                throw errors::unknownAttribute(errors::signatures::kSelect, o->text, names->names())
                    .placedAt(at.line, at.column);
            // Reading the first of them would quietly compare the wrong values.
            if (std::binary_search(repeated.begin(), repeated.end(), o->text))
                throw errors::ambiguousAttribute(o->text).placedAt(at.line, at.column);
        }
        comparisons.push_back(std::move(bound));
    }
}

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
    if (c.relation == Relation::Equal) return a == b;
    if (c.relation == Relation::NotEqual) return a != b;
    int order;
    std::optional<Decimal> x = readDecimal(a);
    std::optional<Decimal> y = x ? readDecimal(b) : std::nullopt;
    if (x && y) {
        order = compareDecimals(*x, *y);
    } else {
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
            return order >= 0;
    }
}

void Condition::noteTextOrdering(const Comparison& c, std::string_view a, std::string_view b,
                                 bool leftIsNumber) const {
    const bool rightIsNumber = c.right.position < 0 ? c.right.number : readDecimal(b).has_value();
    // Two texts are ordered as texts, as they should be.
    if (leftIsNumber == rightIsNumber) return;
    Operand left{c.left.position, std::string(a), leftIsNumber};
    Operand right{c.right.position, std::string(b), rightIsNumber};
    textOrdering = leftIsNumber ? TextOrdering{right, left, rowsTested - 1}
                                : TextOrdering{left, right, rowsTested - 1};
    watchingTextOrdering = false;
}

void Condition::warnOfTextOrdering(std::string_view operation, const Attributes& schema,
                                   const RowOf& rowOf) const {
    if (!textOrdering) return;
    auto nameOf = [&schema](const Operand& o) {
        return o.position < 0 ? std::string() : schema.at(o.position).getSecond();
    };
    const std::string textName = nameOf(textOrdering->text);
    const std::string numberName = nameOf(textOrdering->number);
    auto compared = [&](const Operand& o, const std::string& name) {
        return errors::ComparedValue{o.text, name,
                                     o.position < 0 ? 0 : rowOf(o.position, textOrdering->tested)};
    };
    errors::warnComparedAsText(operation, compared(textOrdering->text, textName),
                               compared(textOrdering->number, numberName));
}

bool Condition::matches(const Data* row) const {
    ++rowsTested;
    if (program.empty()) return true;
    stack.clear();
    for (const Step& step : program) {
        switch (step.kind) {
            case Step::Compare:
                stack.push_back(holds(comparisons[static_cast<std::size_t>(step.comparison)], row));
                break;
            case Step::Not:
                stack.back() = !stack.back();
                break;
            case Step::And:
            case Step::Or: {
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
    static const char* const kRelationTexts[] = {
        "=", "!=", "<", "<=", ">", ">=", "is null", "is not null"};
    std::vector<ReadComparison> read;
    read.reserve(comparisons.size());
    for (const Comparison& c : comparisons) {
        read.push_back({c.left.position, c.left.text,
                        kRelationTexts[static_cast<std::size_t>(c.relation)], c.right.position,
                        c.right.text});
    }
    return read;
}

}  // namespace relam

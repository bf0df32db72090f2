/*
 * Turns the text of a value into a postfix program and computes that program on rows. ValueReader
 * reads by recursive descent: expression reads one unary operand and hands binary operators to
 * continueFrom, unary handles signs and calls primary for numbers, quoted texts, parentheses,
 * calls and names, and each of these appends steps to the same ValueExpression after its operands.
 * peek classifies the next token without moving `pos`, so a caller commits to a token only by
 * setting `pos` to its end, and failure reports point at the token still unread. BoundValue fixes
 * each attribute's row position once at binding, then compute runs the steps over a mutable stack
 * reused across rows, where trouble yields NULL and a warning once per kind.
 */
#include "relam/operators/valueexpression.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>

#include "errors.h"
#include "relam/model/decimal.h"
#include "relam/operators/condition.h"
#include "relam/operators/decimalarithmetic.h"

namespace relam {

namespace {

using Op = ValueExpression::Op;

// As tokens these are Kind::Other, so a value stops before a relation such as "!=" and leaves it
// for its caller.
bool isRelationChar(char c) {
    return c == '=' || c == '!' || c == '<' || c == '>';
}

// '|' is missing on purpose: only the pair "||" is an operator, tested apart, so a lone '|' stays
// inside a name.
bool isOperatorChar(char c) {
    return c == '+' || c == '-' || c == '*' || c == '/' || c == '%';
}

// Whether a name ends before text[k]; a "," only where it separates values (`commas`).
bool endsName(std::string_view text, std::size_t k, bool commas) {
    const char c = text[k];
    // A byte of 0x80 or more ends a name only where startsConditionSymbol accepts the text from
    // there.
    return isBlank(c) || c == '\r' || c == '\n' || c == '\'' || c == '(' || c == ')' ||
           (c == ',' && commas) || isRelationChar(c) || isOperatorChar(c) ||
           (c == '|' && k + 1 < text.size() && text[k + 1] == '|') ||
           (static_cast<unsigned char>(c) >= 0x80 && startsConditionSymbol(text, k));
}

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char keeps bytes of 0x80 and above from reaching tolower as negative
    // values.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// primary uses this table to read calls and check their argument counts, and functionName uses it
// to find names; coalesce's bound of 1 << 20 lets it take any number of arguments written by hand.
const struct {
    const char* name;
    Op op;
    int fewest;
    int most;
    const char* call;  // how a call is written, for the report of one that is not
} kFunctions[] = {
    {"lower", Op::Lower, 1, 1, "lower(x)"},
    {"upper", Op::Upper, 1, 1, "upper(x)"},
    {"length", Op::Length, 1, 1, "length(x)"},
    {"substr", Op::Substr, 2, 3, "substr(x, from) or substr(x, from, count)"},
    {"abs", Op::Abs, 1, 1, "abs(x)"},
    {"round", Op::Round, 1, 2, "round(x) or round(x, digits)"},
    {"coalesce", Op::Coalesce, 2, 1 << 20, "coalesce(x, y, ...)"},
};

const char* const kValue = "a value";

// The binding strength of a binary operator, 0 for anything else.
int levelOf(std::string_view op) {
    // Level 1 binds loosest; continueFrom stops on 0, so "'n' || 1 + 2" reads as 'n' || (1 + 2).
    if (op == "||") return 1;
    if (op == "+" || op == "-") return 2;
    if (op == "*" || op == "/" || op == "%") return 3;
    return 0;
}

Op binaryOp(std::string_view op) {
    // Called only for tokens with a nonzero level, so the first character tells them apart and '%'
    // is the only one left for the default.
    switch (op[0]) {
        case '|':
            return Op::Concatenate;
        case '+':
            return Op::Add;
        case '-':
            return Op::Subtract;
        case '*':
            return Op::Multiply;
        case '/':
            return Op::Divide;
        default:
            return Op::Remainder;
    }
}

// The keywords of conditions that can not start a value ("is", "like" and the others are names
// there, as they always were).
bool isConditionWord(std::string_view word) {
    // "is", "like" and other words are left as attribute names.
    const std::string lower = lowerAscii(word);
    return lower == "and" || lower == "or" || lower == "not";
}

// The number of bytes of the UTF-8 character starting text[k]; a byte that starts none is one.
std::size_t characterLength(std::string_view text, std::size_t k) {
    // At most four bytes are joined, so "é" (two bytes) counts 2 while a stray continuation byte
    // still ends a character within 4.
    std::size_t n = 1;
    while (k + n < text.size() && continuesCharacter(text[k + n]) && n < 4) ++n;
    return n;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    // Counts characters, not bytes: "aé" is three bytes but 2 characters.
    for (std::size_t k = 0; k < text.size(); k += characterLength(text, k)) ++count;
    return count;
}

// An integer argument of a function, or nothing when it is not a whole number of a sane size.
std::optional<long long> integerOf(const std::string& text) {
    std::optional<Decimal> d = readDecimal(text);
    // At most 15 digits, so value * 10 in the loop stays far below the long long limit; any
    // fraction digits refuse the text.
    if (!d || !d->fraction.empty() || d->integer.size() > 15) return std::nullopt;
    long long value = 0;
    for (char c : d->integer) value = value * 10 + (c - '0');
    return d->negative ? -value : value;
}

}  // namespace

bool ValueExpression::givesNumber() const {
    if (program.empty()) return false;
    // Only the last step decides: "a + 1" ends in Add and gives true, while "coalesce(a, 0)" or a
    // lone constant "5" give false.
    switch (program.back().op) {
        case Op::Negate:
        case Op::Add:
        case Op::Subtract:
        case Op::Multiply:
        case Op::Divide:
        case Op::Remainder:
        case Op::Length:
        case Op::Abs:
        case Op::Round:
            return true;
        default:
            return false;
    }
}

const char* functionName(Op op) {
    for (const auto& f : kFunctions) {
        if (f.op == op) return f.name;
    }
    // Operators that are not functions, such as Add, give "".
    return "";
}

void ValueReader::failed(const char* expected) {
    // peek leaves `pos` alone, so the report names the token that broke the reading.
    const Token t = peek();
    // A quoted text is shown with its quotes.
    std::string_view shown =
        t.kind == Kind::Quoted ? text.substr(t.offset, t.end - t.offset) : t.text;
    fail({t.offset, shown, expected});
    // Reached only if `fail` returns.
    std::terminate();  // `fail` raises
}

void ValueReader::failedTooDeep() {
    tooDeep();
    std::terminate();  // `tooDeep` raises
}

ValueReader::Token ValueReader::peek() {
    std::size_t k = pos;
    while (k < text.size() && (isBlank(text[k]) || text[k] == '\r' || text[k] == '\n')) ++k;
    if (k == text.size()) return {Kind::End, {}, k, k};
    const char c = text[k];
    if (c == '(') return {Kind::Open, text.substr(k, 1), k, k + 1};
    if (c == ')') return {Kind::Close, text.substr(k, 1), k, k + 1};
    if (c == ',' && commasSeparate()) return {Kind::Comma, text.substr(k, 1), k, k + 1};
    if (c == '\'') {
        std::size_t close = text.find('\'', k + 1);
        // A doubled quote stays inside the text: in 'it''s' the search skips the pair and stops at
        // the last quote.
        while (close != std::string_view::npos && close + 1 < text.size() &&
               text[close + 1] == '\'')
            close = text.find('\'', close + 2);
        // An unclosed quote is one Other character, which primary reports as not a value.
        if (close == std::string_view::npos) return {Kind::Other, text.substr(k, 1), k, k + 1};
        // The text drops the quotes, but `end` lies after the closing one and `offset` at the
        // opening one.
        return {Kind::Quoted, text.substr(k + 1, close - k - 1), k, close + 1};
    }
    if (c == '|' && k + 1 < text.size() && text[k + 1] == '|')
        return {Kind::Operator, text.substr(k, 2), k, k + 2};
    if (isOperatorChar(c)) return {Kind::Operator, text.substr(k, 1), k, k + 1};
    if (isRelationChar(c)) return {Kind::Other, text.substr(k, 1), k, k + 1};
    std::size_t end = k;
    while (end < text.size() && !endsName(text, end, commasSeparate())) ++end;
    std::string_view word = text.substr(k, end - k);
    // A word that reads as a decimal, such as "2.5", is a Number.
    return {readDecimal(word) ? Kind::Number : Kind::Word, word, k, end};
}

bool ValueReader::take(char c) {
    Token t = peek();
    // The Quoted check keeps a quoted "(" or "," from passing for punctuation.
    if (t.text.size() != 1 || t.text[0] != c || t.kind == Kind::Quoted) return false;
    pos = t.end;
    return true;
}

bool ValueReader::startsValue() {
    Token t = peek();
    switch (t.kind) {
        case Kind::Number:
        case Kind::Quoted:
        case Kind::Open:
            return true;
        case Kind::Word:
            return !isConditionWord(t.text);
        case Kind::Operator:
            return t.text == "-" || t.text == "+";
        default:
            return false;
    }
}

ValueExpression ValueReader::read() {
    ValueExpression out;
    // Starting at the first token's offset and ending at `pos` drops the blanks at both ends from
    // `text`.
    const std::size_t start = peek().offset;
    expression(out, 0);
    out.text = std::string(text.substr(start, pos - start));
    return out;
}

ValueExpression ValueReader::readEnclosed(const std::vector<std::size_t>& openedAt,
                                          std::size_t& opens) {
    ValueExpression out;
    std::size_t start = peek().offset;
    expression(out, 0);
    // For "((a + 1) * 2", with both offsets in openedAt, "a + 1" is read, the ")" closes the inner
    // parenthesis, `opens` drops to 1 and "* 2" joins the value.
    for (;;) {
        Token t = peek();
        if (t.kind != Kind::Close || opens == 0) break;
        // The ")" closes a parenthesis around the value: the value goes on after it.
        pos = t.end;
        --opens;
        // The text is widened outward to include the parenthesis just closed.
        start = openedAt[opens];
        // Lowest level 1 at depth 0 lets every operator after the ")" join the whole value read so
        // far.
        continueFrom(out, 1, 0);
    }
    out.text = std::string(text.substr(start, pos - start));
    return out;
}

void ValueReader::expression(ValueExpression& out, int depth) {
    unary(out, depth);
    continueFrom(out, 1, depth);
}

void ValueReader::continueFrom(ValueExpression& out, int lowest, int depth) {
    // Precedence climbing: "a + b * c" reads b, then the call with lowest 3 takes "* c", giving a
    // b c * +; for "a - b - c" that call stops at '-', giving a b - c -, so equal levels group to
    // the left.
    for (;;) {
        Token t = peek();
        const int level = t.kind == Kind::Operator ? levelOf(t.text) : 0;
        if (level == 0 || level < lowest) return;
        pos = t.end;
        // Later joins overwrite earlier ones, and "||" inside parentheses or calls (depth above 0)
        // is ignored.
        if (level == 1 && depth == 0) out.lastJoin = t.offset;
        unary(out, depth);
        // What binds tighter to the right goes first.
        continueFrom(out, level + 1, depth);
        out.program.push_back({binaryOp(t.text), std::string(), 2});
    }
}

void ValueReader::unary(ValueExpression& out, int depth) {
    // Depth grows with parentheses, each sign and each call argument.
    if (depth >= kDeepestValue) failedTooDeep();
    Token t = peek();
    if (t.kind == Kind::Operator && (t.text == "-" || t.text == "+")) {
        // A sign with a number after it is that number, as written.
        std::size_t end = t.end;
        while (end < text.size() && !endsName(text, end, commasSeparate())) ++end;
        std::string_view signedNumber = text.substr(t.offset, end - t.offset);
        // "-5" becomes the single constant "-5", not 5 followed by Negate.
        if (end > t.end && readDecimal(signedNumber)) {
            out.program.push_back({Op::Constant, std::string(signedNumber), 0});
            pos = end;
            return;
        }
        pos = t.end;
        unary(out, depth + 1);
        // A "+" sign pushes nothing: the operand stands for itself.
        if (t.text == "-") out.program.push_back({Op::Negate, std::string(), 1});
        return;
    }
    primary(out, depth);
}

void ValueReader::primary(ValueExpression& out, int depth) {
    Token t = peek();
    switch (t.kind) {
        case Kind::Number:
            out.program.push_back({Op::Constant, std::string(t.text), 0});
            pos = t.end;
            return;
        case Kind::Quoted: {
            // A quote inside the text is written twice.
            std::string value;
            // Skipping the character after each quote halves the doubled quotes: it''s becomes
            // it's.
            for (std::size_t i = 0; i < t.text.size(); ++i) {
                value += t.text[i];
                if (t.text[i] == '\'') ++i;
            }
            out.program.push_back({Op::Constant, std::move(value), 0});
            pos = t.end;
            return;
        }
        case Kind::Open:
            pos = t.end;
            expression(out, depth + 1);
            if (!take(')')) failed("an operator or ')'");
            return;
        case Kind::Word: {
            // "and", "or" and "not" can not start a value.
            if (isConditionWord(t.text)) failed(kValue);
            pos = t.end;
            const std::string lowered = lowerAscii(t.text);
            for (const auto& f : kFunctions) {
                // A function name without "(" after it is an attribute, so a lone "length" names a
                // column; take consumes the "(" when it matches.
                if (lowered != f.name || !take('(')) continue;
                int arguments = 0;
                // While `calls` is above zero, commasSeparate makes "," end names, so arguments
                // split there.
                ++calls;
                do {
                    // Checked before reading, so an extra argument is reported where it starts.
                    if (arguments == f.most) failed(f.call);
                    expression(out, depth + 1);
                    ++arguments;
                } while (take(','));
                if (arguments < f.fewest) failed(f.call);
                if (!take(')'))
                    failed(arguments < f.most ? "an operator, ',' or ')'" : "an operator or ')'");
                --calls;
                // The count lets compute take exactly that many operands off the stack.
                out.program.push_back({f.op, std::string(), arguments});
                return;
            }
            out.program.push_back({Op::Attribute, std::string(t.text), 0});
            return;
        }
        default:
            failed(kValue);
    }
}

ValueExpression readValueExpression(std::string_view text, const ValueReader::Failure& fail,
                                    const ValueReader::TooDeep& tooDeep) {
    ValueReader reader(text, 0, fail, tooDeep);
    // Checked first so an empty text or one starting with ")" reports that a value was expected.
    if (!reader.startsValue()) reader.failed(kValue);
    ValueExpression value = reader.read();
    // `position` lies before trailing blanks, so only blanks may follow.
    const std::size_t rest = text.find_first_not_of(" \t\r\n", reader.position());
    if (rest != std::string_view::npos) reader.failed("an operator or the end of the value");
    return value;
}

BoundValue::BoundValue(const ValueExpression& expression,
                       const std::function<int(const std::string&)>& positionOf)
    : written(expression.text), watching(errors::warningsWanted()) {
    program.reserve(expression.program.size());
    for (const ValueExpression::Step& step : expression.program) {
        // positionOf runs once per attribute here; a name it does not know raises during binding.
        const int position = step.op == Op::Attribute ? positionOf(step.text) : -1;
        program.push_back({step.op, step.text, step.arguments, position});
    }
}

void BoundValue::note(ValueTrouble trouble, std::string_view value) const {
    if (!watching) return;
    // One flag per ValueTrouble kind, mutable so const compute can set it, shared by every row
    // computed with this value.
    bool& seen = noted[static_cast<int>(trouble)];
    if (seen) return;
    // The first row that meets it stands for every other.
    seen = true;
    switch (trouble) {
        case ValueTrouble::NotANumber:
            errors::warnNotANumberInArithmetic(written, value);
            break;
        case ValueTrouble::DivisionByZero:
            errors::warnDivisionByZero(written);
            break;
        case ValueTrouble::TooLong:
            errors::warnNumberTooLong(written, kLongestFactor);
            break;
    }
}

bool BoundValue::compute(const Data* row, std::string& out) const {
    // `height` is the live depth; `stack` only grows and keeps its strings between calls to reuse
    // their memory.
    std::size_t height = 0;
    for (const ReadStep& step : program) {
        if (step.op == Op::Attribute || step.op == Op::Constant) {
            if (stack.size() <= height) stack.resize(height + 1);
            Slot& slot = stack[height++];
            if (step.op == Op::Constant) {
                slot.null = false;
                slot.text = step.text;
            } else {
                const Data& value = row[step.position];
                // A value that is not text and equals a default Data counts as NULL.
                slot.null = !value.isText() && value == Data();
                slot.text.clear();
                if (!slot.null) slot.text = value.textValue();
            }
            continue;
        }
        // The operands are the top `arguments` slots; with [a, b, c] and a two-operand step, first
        // is 1 and the result takes slot 1, leaving height 2.
        const std::size_t first = height - static_cast<std::size_t>(step.arguments);
        Slot result;
        // The result is built apart from the stack because apply still reads the operands while
        // filling it.
        apply(step, &stack[first], result);
        height = first + 1;
        stack[first] = std::move(result);
    }
    // The reader always pushes at least one step, so a full run leaves one value at slot 0.
    if (stack[0].null) return false;
    out = stack[0].text;
    return true;
}

void BoundValue::arithmetic(Op op, const Slot& a, const Slot& b, Slot& result) const {
    // NULL unless every check below passes.
    result.null = true;
    if (a.null || b.null) return;
    std::optional<Decimal> x = readDecimal(a.text);
    std::optional<Decimal> y = readDecimal(b.text);
    if (!x || !y) {
        // Names the first operand that is not a number.
        note(ValueTrouble::NotANumber, !x ? a.text : b.text);
        return;
    }
    std::optional<std::string> value;
    switch (op) {
        case Op::Add:
            value = addDecimals(*x, *y);
            break;
        case Op::Subtract:
            value = subtractDecimals(*x, *y);
            break;
        case Op::Multiply:
            value = multiplyDecimals(*x, *y);
            break;
        default:
            // The default covers Divide and Remainder, both refused for a zero divisor.
            if (y->isZero()) {
                note(ValueTrouble::DivisionByZero, "");
                return;
            }
            value = op == Op::Divide ? divideDecimals(*x, *y) : remainderOfDecimals(*x, *y);
            break;
    }
    // The decimal functions give nothing for a result too long, warned with kLongestFactor.
    if (!value) {
        note(ValueTrouble::TooLong, "");
        return;
    }
    result.null = false;
    result.text = std::move(*value);
}

void BoundValue::apply(const ReadStep& step, Slot* arguments, Slot& result) const {
    const Slot& a = arguments[0];
    result.null = true;
    // coalesce is handled before NULL operands are checked: the first non-NULL wins, all NULL
    // gives NULL.
    if (step.op == Op::Coalesce) {
        for (int k = 0; k < step.arguments; ++k) {
            if (!arguments[k].null) {
                result = arguments[k];
                return;
            }
        }
        return;
    }
    // For every other operation any NULL operand makes the result NULL.
    for (int k = 0; k < step.arguments; ++k) {
        if (arguments[k].null) return;
    }
    switch (step.op) {
        case Op::Add:
        case Op::Subtract:
        case Op::Multiply:
        case Op::Divide:
        case Op::Remainder:
            arithmetic(step.op, a, arguments[1], result);
            return;
        case Op::Concatenate:
            result.null = false;
            result.text = a.text + arguments[1].text;
            return;
        case Op::Lower:
        case Op::Upper:
            // ASCII letters only, as SQLite does: other letters need a locale.
            result.null = false;
            result.text = a.text;
            // Bytes of 0x80 and above stay as they are, so multibyte UTF-8 characters are kept
            // whole.
            for (char& c : result.text) {
                const unsigned char u = static_cast<unsigned char>(c);
                if (u < 0x80)
                    c = static_cast<char>(step.op == Op::Lower ? std::tolower(u) : std::toupper(u));
            }
            return;
        case Op::Length:
            result.null = false;
            result.text = std::to_string(characterCount(a.text));
            return;
        case Op::Substr: {
            std::optional<long long> from = integerOf(arguments[1].text);
            // Without a third argument 0 stands in so the check passes; it is never read then.
            std::optional<long long> count =
                step.arguments == 3 ? integerOf(arguments[2].text) : std::optional<long long>(0);
            if (!from || !count) {
                // Names the first argument that is not a whole number.
                note(ValueTrouble::NotANumber, !from ? arguments[1].text : arguments[2].text);
                return;
            }
            // SQLite's reading of substr(x, start, count), in characters: start 1 is the first,
            // a negative start counts from the end, a negative count takes the characters
            // before start.
            const long long length = static_cast<long long>(characterCount(a.text));
            // Worked: substr('hello', 2, 3) turns p1 into 1 and takes 3 characters, "ell";
            // substr('hello', -2) gives p1 3 and p2 clipped to 2, "lo".
            long long p1 = *from;
            // Without a count, SQLite takes as many characters as a text may hold (a billion),
            // so a start before the first character still reaches the end.
            long long p2 = step.arguments == 3 ? *count : 1000000000LL;
            bool before = false;
            if (p2 < 0) {
                p2 = -p2;
                before = true;
            }
            if (p1 < 0) {
                p1 += length;
                if (p1 < 0) {
                    p2 += p1;
                    if (p2 < 0) p2 = 0;
                    p1 = 0;
                }
            } else if (p1 > 0) {
                --p1;
            } else if (p2 > 0) {
                --p2;
            }
            // substr('hello', 3, -2): p1 2 moves back 2 to 0, giving "he".
            if (before) {
                p1 -= p2;
                if (p1 < 0) {
                    p2 += p1;
                    p1 = 0;
                }
            }
            // Both ends are clipped to the text, so a start past the end gives "".
            if (p1 > length) p1 = length;
            if (p1 + p2 > length) p2 = length - p1;
            std::size_t begin = 0;
            // Characters are walked to turn p1 and p2 into byte offsets.
            for (long long k = 0; k < p1; ++k) begin += characterLength(a.text, begin);
            std::size_t end = begin;
            for (long long k = 0; k < p2; ++k) end += characterLength(a.text, end);
            result.null = false;
            result.text = a.text.substr(begin, end - begin);
            return;
        }
        case Op::Negate:
        case Op::Abs:
        case Op::Round: {
            std::optional<Decimal> x = readDecimal(a.text);
            std::optional<long long> digits =
                step.arguments == 2 ? integerOf(arguments[1].text) : std::optional<long long>(0);
            if (!x || !digits) {
                note(ValueTrouble::NotANumber, !x ? a.text : arguments[1].text);
                return;
            }
            result.null = false;
            if (step.op == Op::Round) {
                // As SQLite: a negative number of places is none, and more than 30 are 30.
                result.text = roundDecimal(
                    *x, static_cast<std::size_t>(std::clamp<long long>(*digits, 0, 30)));
            } else if (step.op == Op::Abs) {
                result.text = absDecimal(*x);
            } else {
                // The sign is flipped and then added back only for a nonzero result: -3 gives "3",
                // 5 gives "-5", and 0 never gives "-0".
                Decimal negated = *x;
                negated.negative = !negated.negative;
                result.text = absDecimal(negated);
                if (negated.negative && !negated.isZero()) result.text.insert(0, "-");
            }
            return;
        }
        default:
            // Attribute and Constant are handled by compute and never reach here; the result stays
            // NULL.
            return;
    }
}

}  // namespace relam

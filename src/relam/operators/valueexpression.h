#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "relam/model/data.h"
#include "relam/operators/sourcetext.h"

namespace relam {

// A value computed from a row: attributes, constants, arithmetic, text concatenation and the
// functions a class uses, as conditions, computed columns and aggregates write it.
//
//   value   := concat                        concat := sum { "||" sum }
//   sum     := product { ("+" | "-") product }
//   product := unary { ("*" | "/" | "%") unary }
//   unary   := ("-" | "+") unary | primary
//   primary := number | '...' | name | function "(" value { "," value } ")" | "(" value ")"
//   function := lower | upper | length | substr | abs | round | coalesce   (any letter case)
//
// "||" binds loosest, as in PostgreSQL and standard SQL (SQLite binds it tightest): 'n' || 1 + 2
// is 'n3'. A name is a run of characters other than blanks, quotes, parentheses, the
// relation characters "=!<>", the operators "+-*/%" and "||", and "," in a call or a list of
// values; a name that reads as a decimal number is that number, and so is a sign with the number
// after it where a value starts
// ("-5", "+2.5"): the number as written. Deeper nesting than kDeepestValue (parentheses,
// signs, calls) is refused, so that reading, binding and writing it elsewhere stay within the
// call stack.
inline constexpr int kDeepestValue = 100;

struct ValueExpression {
    enum class Op : std::uint8_t {
        Attribute,  // `text` names it
        Constant,   // `text` is the value
        Negate,
        Add,
        Subtract,
        Multiply,
        Divide,
        Remainder,
        Concatenate,
        Lower,
        Upper,
        Length,
        Substr,  // 2 or 3 arguments
        Abs,
        Round,     // 1 or 2 arguments
        Coalesce,  // 2 or more arguments
    };
    // One step in postfix order: an attribute or a constant pushes a value, an operator or a
    // function takes `arguments` values and pushes its result.
    struct Step {
        Op op;
        std::string text;
        int arguments = 0;
    };
    std::vector<Step> program;
    std::string text;  // as written, without the blanks at its ends
    // The offset, in the text read, of the last "||" outside parentheses; npos for none. A
    // condition "a = 'x' || b = 'y'" meant "or" there.
    std::size_t lastJoin = std::string::npos;

    // A lone attribute or constant.
    bool isPlain() const { return program.size() == 1; }
    // Whether the value is a number whenever it is not NULL: the top step is arithmetic.
    bool givesNumber() const;
};

// The name of a function as SQL and the textbooks write it ("substr"), and whether `word` names
// one, in any letter case.
const char* functionName(ValueExpression::Op op);

// Where a text stops reading as a value: the offset and the text of the token that does not
// fit there (empty at the end of the text), and what should have stood there.
struct ValueMisfit {
    std::size_t offset;
    std::string_view token;
    const char* expected;
};

// Reads value expressions out of a longer text (a condition) or as a whole (an item of a
// projection or a grouping). `fail` makes the report of a text that is not one.
class ValueReader {
  public:
    using Failure = std::function<void(const ValueMisfit&)>;  // raises; never returns
    using TooDeep = std::function<void()>;                    // raises; never returns
    // `tooDeep` makes the report of a value nested deeper than kDeepestValue.
    ValueReader(std::string_view text, std::size_t offset, Failure fail, TooDeep tooDeep)
        : text(text), pos(offset), fail(std::move(fail)), tooDeep(std::move(tooDeep)) {}

    // Whether a value starts at the reading position (after blanks): anything but an operator
    // other than a sign, a ")", a ",", a relation, a keyword of conditions ("and", "or", "not")
    // or the end.
    bool startsValue();
    // Reads a value, leaving the position after it (before the blanks that follow).
    ValueExpression read();
    // Reads a value that the parentheses at `openedAt` (offsets, outermost first), already
    // passed, may enclose: each ")" met after the value closes the innermost of them and the
    // value goes on (as "(a + 1) * 2" does). Leaves in `opens` how many of them stay open:
    // those enclose a condition, not a value.
    ValueExpression readEnclosed(const std::vector<std::size_t>& openedAt, std::size_t& opens);
    // Passes blanks, then `c` when it stands there; says whether it did.
    bool take(char c);
    std::size_t position() const { return pos; }
    // Makes "," end a name where the value starts, as in a list of values; inside a call's
    // parentheses it always does, elsewhere it is part of a name ("b,c").
    void inList() { listed = true; }
    // Raises the report of the token at the reading position, where `expected` should stand.
    [[noreturn]] void failed(const char* expected);

  private:
    enum class Kind { Number, Quoted, Word, Operator, Open, Close, Comma, Other, End };
    struct Token {
        Kind kind;
        std::string_view text;
        std::size_t offset;
        std::size_t end;
    };
    Token peek();
    void expression(ValueExpression& out, int depth);
    void continueFrom(ValueExpression& out, int lowest, int depth);
    void unary(ValueExpression& out, int depth);
    void primary(ValueExpression& out, int depth);
    [[noreturn]] void failedTooDeep();

    bool commasSeparate() const { return listed || calls > 0; }

    std::string_view text;
    std::size_t pos;
    Failure fail;
    TooDeep tooDeep;
    bool listed = false;
    int calls = 0;  // the calls whose parentheses are open
};

// Reads `text` as one value expression, all of it; `fail` and `tooDeep` as for ValueReader.
ValueExpression readValueExpression(std::string_view text, const ValueReader::Failure& fail,
                                    const ValueReader::TooDeep& tooDeep);

// Why a value came out NULL, for the warning a person sees.
enum class ValueTrouble : std::uint8_t { NotANumber, DivisionByZero, TooLong };

// A value expression bound to a schema and then computed on its rows.
class BoundValue {
  public:
    // `positionOf` gives the position of a name in the schema or raises its report.
    BoundValue(const ValueExpression& expression,
               const std::function<int(const std::string&)>& positionOf);

    // Computes the value on `row` into `out`; false for NULL: a NULL operand (but coalesce's),
    // an operand of arithmetic that is not a number, a division by zero. The last two warn
    // (errors::warnNotANumberInArithmetic and the others), once of each kind, while warnings
    // are wanted (errors::warningsWanted() when the value was bound).
    bool compute(const Data* row, std::string& out) const;

    // The steps with the position of each attribute, for writing the value in another
    // language; `position` is -1 but for attributes.
    struct ReadStep {
        ValueExpression::Op op;
        std::string text;
        int arguments;
        int position;
    };
    const std::vector<ReadStep>& steps() const { return program; }
    const std::string& text() const { return written; }

  private:
    struct Slot {
        bool null = false;
        std::string text;
    };
    void apply(const ReadStep& step, Slot* arguments, Slot& result) const;
    void arithmetic(ValueExpression::Op op, const Slot& a, const Slot& b, Slot& result) const;
    // Warns that the value is NULL for `trouble`, met on `value`, unless that was said.
    void note(ValueTrouble trouble, std::string_view value) const;

    std::vector<ReadStep> program;
    std::string written;
    bool watching;
    mutable bool noted[3] = {false, false, false};
    mutable std::vector<Slot> stack;  // evaluation scratch
};

}  // namespace relam

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "relam/model/attributes.h"
#include "relam/model/data.h"
#include "relam/operators/sourcetext.h"
#include "relam/operators/valueexpression.h"

namespace relam {

// A selection condition as written, read without a schema: the comparisons, and the steps that
// combine their truth values.
//
// The language, blanks (space, tab, and the line ends of a parameter written over several
// lines) separating tokens:
//   cond := conj { "or" conj }        conj := neg { "and" neg }
//   neg  := "not" neg | "(" cond ")" | cmp
//   cmp  := value op value  |  value "is" [ "not" ] "null"
//         | value [ "not" ] ( "like" | "ilike" ) value
//         | value [ "not" ] "in" "(" value { "," value } ")"
//         | value [ "not" ] "between" value "and" value
//   op   := "=" | "==" | "!=" | "<>" | "≠" | "<" | "<=" | "≤" | ">" | ">=" | "≥"
// with the textbooks' symbols "∧" for "and", "∨" for "or", "¬" and a "!" alone for "not".
// A value is a value expression (valueexpression.h): in its simplest form a quoted text '...'
// (a quote inside written twice), a decimal number (see Decimal), or an attribute name. The
// runs "and", "or", "not", "is", "null", "like", "ilike", "in" and "between" are keywords in
// any letter case. "||" joins two values into one text; between two conditions it is no
// "or". An operand written without blanks, quotes or parentheses that names an attribute of
// the schema as a whole ("e-mail") is that attribute, as before values had operators.
//
// "x in (a, b)" reads as "x = a or x = b" and "x between a and b" as "x >= a and x <= b", so
// that they compare as those comparisons do; "not" before them negates the whole. The empty
// text is the condition that every row meets.
//
// Reading the conditions is iterative and linear in the text's length, so any depth of their
// nesting is safe; a value nests at most kDeepestValue deep.
struct ConditionTree {
    enum class Relation : std::uint8_t {
        Equal,
        NotEqual,
        Less,
        LessEqual,
        Greater,
        GreaterEqual,
        IsNull,  // the right operand is unused
        IsNotNull,
        Like,  // the right operand is the pattern (likepattern.h)
        ILike,
    };
    // A side of a comparison: a quoted text, or a word, which names an attribute unless it reads
    // as a decimal number; or a computed value, `value`.
    struct Operand {
        bool word = false;
        std::string text;
        Position at;
        std::shared_ptr<const ValueExpression> value;
        // For a computed value written as one run of characters ("e-mail"): the run, which
        // names an attribute when the schema has one of that name.
        std::string run;
    };
    struct Comparison {
        Operand left;
        Relation relation = Relation::Equal;
        Operand right;
    };
    // One step in postfix order: a comparison (its index), or "and", "or", "not" applied to the
    // truth values that the steps before it left.
    struct Step {
        enum Kind : std::uint8_t { Compare, And, Or, Not } kind;
        int comparison;  // for Compare
        Position at;     // of the comparison's first token or of the connective
    };

    std::string text;  // as written, for names and reports
    Position at;       // of the text's first character
    std::vector<Comparison> comparisons;
    std::vector<Step> program;

    bool keepsEveryRow() const { return program.empty(); }
};

// Reads a condition; `locator` tells where its characters stand. Raises "Invalid condition:
// '<text>'!" with the class "TableAction" and the signature of `select` when the text does not
// follow the language.
ConditionTree readCondition(const std::string& text, SourceLocator& locator);

// Whether `text` holds at `pos` one of the textbooks' symbols for a connective or a relation
// ("∧", "∨", "¬", "≠", "≤", "≥"): they end a name as a blank does, in values too.
bool startsConditionSymbol(std::string_view text, std::size_t pos);
ConditionTree readCondition(const std::string& text);

// A condition bound to a schema and then tested on rows of that schema. Values are texts: "="
// and "!="/"<>" compare them exactly; the ordering operators compare them as numbers when both
// read wholly as decimal numbers, otherwise byte by byte; "like" and "ilike" match the left
// side against the pattern on the right. A comparison with a NULL side (see nullvalue.h; a
// computed value may be NULL) is false, whatever the relation, so "not" makes it true; "is
// null" and "is not null" test for NULL, and a constant is never NULL.
class Condition {
  public:
    // Binds the names of `tree`: for the first name, left to right, that the schema lacks or has
    // more than once, raises "Unknown attribute: '<name>'!" or "Ambiguous attribute: '<name>'!
    // Rename an operand ..."; with the class "TableAction" and the signature of `select`.
    Condition(const ConditionTree& tree, const Attributes& schema);
    // Reads the text (see readCondition), then binds it.
    Condition(const std::string& text, const Attributes& schema);

    bool keepsEveryRow() const { return program.empty(); }
    // Whether the row, its values in schema order, meets the condition.
    bool matches(const Data* row) const;

    // The condition as read, for writing it in another language (SQL, say). A side of a
    // comparison is a computed value when its `value` is set, else an attribute's position, or
    // a constant text when the position is negative; the relation is "=", "!=", "<", "<=",
    // ">", ">=" ("<>" reads as "!="), "like", "ilike", or "is null" or "is not null", whose
    // right side is unused.
    struct ReadComparison {
        int leftPosition;
        std::string leftText;
        std::string relation;
        int rightPosition;
        std::string rightText;
        const BoundValue* leftValue = nullptr;
        const BoundValue* rightValue = nullptr;
    };
    using ReadStep = ConditionTree::Step;
    std::vector<ReadComparison> readComparisons() const;
    const std::vector<ReadStep>& readSteps() const { return program; }

    // Where an ordering comparison (<, <=, >, >=) first compared a number with a text that is
    // not one, and so compared both as texts. Looked for only while warnings are wanted
    // (errors::warningsWanted() when the condition was bound), and only until one is found, so
    // that rows of numbers alone or of texts alone cost nothing more.
    using RowOf = std::function<long long(int position, long long tested)>;
    // Warns of that comparison (errors::warnComparedAsText) under the name `operation`, if one
    // was met: `rowOf` tells the row, counted from 1 in the operand that holds it, of the value
    // at `position` of the `tested`-th row given to matches (counted from 0).
    void warnOfTextOrdering(std::string_view operation, const Attributes& schema,
                            const RowOf& rowOf) const;

  private:
    using Relation = ConditionTree::Relation;
    using Step = ConditionTree::Step;

    // An attribute's position in the row, or a constant text when position is negative; or,
    // when `value` is not negative, the computed value of that index.
    struct Operand {
        int position = -1;
        std::string text;
        // For a constant: whether it reads as a decimal number.
        bool number = false;
        int value = -1;
    };

    struct Comparison {
        Operand left;
        Relation relation;
        Operand right;
        // Computed sides or a pattern: tested by holdsComputed, off the plain path.
        bool computed = false;
    };

    bool holds(const Comparison& c, const Data* row) const;
    bool holdsComputed(const Comparison& c, const Data* row) const;
    // Whether a, b compare as `c`'s ordering asks: as numbers when both read as decimal numbers,
    // byte by byte otherwise (noted for the warning, while watched).
    bool orderHolds(const Comparison& c, std::string_view a, std::string_view b) const;
    // The text of a side of a computed comparison; nothing for NULL.
    std::optional<std::string_view> sideText(const Operand& o, const Data* row,
                                             std::string& scratch) const;
    // Called where `c` compares `a` and `b` as texts; notes the first that holds a number.
    void noteTextOrdering(const Comparison& c, std::string_view a, std::string_view b,
                          bool leftIsNumber) const;

    std::vector<Comparison> comparisons;
    std::vector<Step> program;
    std::vector<std::shared_ptr<const BoundValue>> values;
    mutable std::string leftScratch;
    mutable std::string rightScratch;
    // Evaluation scratch, kept to spare an allocation per row.
    mutable std::vector<char> stack;

    struct TextOrdering {
        Operand text;    // the side that is not a number, its value copied
        Operand number;  // the side that is
        long long tested;
    };
    mutable bool watchingTextOrdering = false;
    mutable long long rowsTested = 0;
    mutable std::optional<TextOrdering> textOrdering;
};

}  // namespace relam

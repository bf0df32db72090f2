#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "relam/model/attributes.h"
#include "relam/model/data.h"
#include "relam/operators/sourcetext.h"

namespace relam {

// A selection condition as written, read without a schema: the comparisons, and the steps that
// combine their truth values.
//
// The language, blanks (space, tab, and the line ends of a parameter written over several
// lines) separating tokens:
//   cond := conj { "or" conj }        conj := neg { "and" neg }
//   neg  := "not" neg | "(" cond ")" | cmp
//   cmp  := operand op operand  |  operand "is" [ "not" ] "null"
//   op   := "=" | "==" | "!=" | "<>" | "≠" | "<" | "<=" | "≤" | ">" | ">=" | "≥"
// with the textbooks' symbols "∧" for "and", "∨" for "or", "¬" and a "!" alone for "not".
// An operand is a quoted text '...' (a quote inside written twice), a decimal number (see Decimal),
// or an attribute name: a run of characters other than blanks, "'", "(", ")", "=!<>" and the
// symbols above, naming the one attribute of that name. A run that reads as a decimal number is
// a number, and the runs "and", "or", "not", "is" and "null" in any letter case are keywords.
// The empty text is the condition that every row meets.
//
// Reading is iterative and linear in the text's length, so any depth of nesting is safe.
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
    };
    // A side of a comparison: a quoted text, or a word, which names an attribute unless it reads
    // as a decimal number.
    struct Operand {
        bool word = false;
        std::string text;
        Position at;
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
ConditionTree readCondition(const std::string& text);

// A condition bound to a schema and then tested on rows of that schema. Values are texts: "="
// and "!="/"<>" compare them exactly; the ordering operators compare them as numbers when both
// read wholly as decimal numbers, otherwise byte by byte. A comparison with a NULL side (see
// nullvalue.h) is false, whatever the relation, so "not" makes it true; "is null" and "is not
// null" test for NULL, and a constant is never NULL.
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
    // comparison is an attribute's position, or a constant text when the position is negative;
    // the relation is "=", "!=", "<", "<=", ">", ">=" ("<>" reads as "!="), or "is null" or
    // "is not null", whose right side is unused.
    struct ReadComparison {
        int leftPosition;
        std::string leftText;
        std::string relation;
        int rightPosition;
        std::string rightText;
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

    // An attribute's position in the row, or a constant text when position is negative.
    struct Operand {
        int position = -1;
        std::string text;
        bool number = false;  // for a constant: whether it reads as a decimal number
    };

    struct Comparison {
        Operand left;
        Relation relation;
        Operand right;
    };

    bool holds(const Comparison& c, const Data* row) const;
    // Called where `c` compares `a` and `b` as texts; notes the first that holds a number.
    void noteTextOrdering(const Comparison& c, std::string_view a, std::string_view b,
                          bool leftIsNumber) const;

    std::vector<Comparison> comparisons;
    std::vector<Step> program;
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

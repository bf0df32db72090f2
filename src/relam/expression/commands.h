#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "relam/expression/parameter.h"
#include "relam/model/table.h"

// The commands of the expression languages: the one place that knows each keyword. Both
// languages read it to parse a call, the tree builder to nest extra operands, and the evaluator
// to apply and name each operator. Adding an operator is adding a row here (with the operator
// and its tests); an alias is one more row with another keyword and the same fields.
namespace relam {

// What an operator does, one value for each shape its translation into SQL takes; the SQL
// writer switches on it, so that a new operator without a translation is a compiler warning.
enum class Operation {
    Project,
    Select,
    Rename,  // of the table, or of attributes when the parameter holds arrows
    Sort,
    Product,
    ThetaJoin,
    Union,
    Minus,
    Cut,
    Divide,
    Join,      // a theta join when the parameter holds a condition (the bow tie)
    SemiJoin,  // with a condition, the theta semi-join; the same for the four below
    RightSemiJoin,
    AntiJoin,
    LeftJoin,
    RightJoin,
    FullJoin,
    Group,
    Distinct,
    Limit,
};

// How a command names its result, which also tells whether it reads its operands' names: the
// product, the theta join and the semi-join qualify attribute names with them, and so does the
// natural join when its operands share no attribute, since it is then their product. Those
// operators name their results themselves; the others only nest their operands' names.
enum class Naming {
    Parameter,               // the parameter
    WithParameter,           // head(left, parameter)
    WithOperands,            // head(left, right)
    ReadsNames,              // its own way, from the operands' names
    ReadsNamesUnlessCommon,  // head(left, right) when the operands share an attribute
    KeepsOperand,            // its operand's name, so that qualified names later stay short
    Renaming,                // Parameter for a table name, KeepsOperand for attribute arrows
    JoinOrTheta,             // ReadsNamesUnlessCommon without a parameter, ReadsNames with one
    OperandsOrTheta,         // WithOperands without a parameter, ReadsNames with one
};

// A command: its keyword, written exactly, and everything about the operator it selects. A
// one-operand command reads the left operand and the parameter; a two-operand one takes two or
// more operands (see nestingCommand) and reads both, and the theta join also the parameter.
struct Command {
    const char* keyword;
    int operands;  // 1 or 2
    ParameterKind parameter;
    Naming naming;
    const char* head;  // of the result's name, for the namings that have one
    // Applies the operator. The right operand is null for a one-operand command; the parameter
    // has been read for this command's kind, without error.
    Table (*call)(const Table& left, const Table* right, const Parameter& parameter);
    Operation operation;
    // The keyword this one is an alias of; null for a command's own keyword.
    const char* aliasOf;
    // Whether the one-operator language knows it: only the eleven keywords it always had.
    bool inOperatorCall;
};

// Every command and alias, in lookup order: an alias's row follows its command's.
const std::vector<Command>& allCommands();

// The command whose keyword is `keyword`, letter case included; null when there is none.
const Command* findCommand(std::string_view keyword);

// The command that nests the second and later operands of a call with more than two, to the
// right: op(A, B, C) is op(A, join(B, C)).
const Command& nestingCommand();

// How `command` names its result given `parameter`, one of the first five namings.
Naming namingFor(const Command& command, const std::string& parameter);

// The keyword or alias nearest to `unknown` when one is close enough to be what was meant (at
// most two edits away, and fewer than the keyword's length); null otherwise.
const char* nearestKeyword(std::string_view unknown);

}  // namespace relam

#pragma once

#include <string>
#include <vector>

#include "binarytree.h"
#include "relam/expression/nodetype.h"
#include "relam/model/table.h"

namespace relam {

// One operator's result, reported in evaluation order.
struct EvaluationStep {
    std::string keyword;                // as written (an alias stays an alias)
    std::string parameter;              // as the command read it
    std::vector<std::string> operands;  // the operands' names: table names or generated names
    int depth;                          // 0 for the root of a statement
    const Table& result;                // valid during the call only
    // The tree node evaluated, so that an observer can tell the steps of a tree apart.
    const arbo::Node<NodeType>* node = nullptr;
    // The parameter as the operator read it, its qualified names resolved (qualifiednames.h);
    // null when it is the node's own.
    const Parameter* applied = nullptr;
};

// Told of each step of an evaluation, as it happens.
class EvaluationObserver {
  public:
    virtual ~EvaluationObserver() = default;
    virtual void stepEvaluated(const EvaluationStep& step) = 0;
    // Told when a statement of a program starts (see evaluateProgram), before its tables are
    // looked up: its number, counted from 1, and the name it assigns (empty for none).
    virtual void statementStarting(int number, const std::string& assigned) {
        (void)number;
        (void)assigned;
    }
    // Told when a statement of a program has been evaluated (see evaluateProgram), with the
    // root of its tree, which is freed after the call, the name it assigns (empty for none) and
    // its value.
    virtual void statementEvaluated(const arbo::Node<NodeType>* root, const std::string& assigned,
                                    const Table& value) {
        (void)root;
        (void)assigned;
        (void)value;
    }
};

// The longest operand name an EvaluationStep spells out, in bytes; a longer one is cut there
// and ends in "...", so that watching a long chain costs no more than evaluating it.
constexpr std::size_t kLongestStepName = 256;

// A table that an expression evaluated to, and its name as the language names it.
struct Evaluated {
    Table table;  // its own name is empty
    std::string name;
};

// Evaluates a complete expression tree (see treebuilder.h): the right operand of each operator
// before its left one, iteratively, so any depth is safe. `fullLanguage` false knows only the
// keywords of the one-operator language. An unknown keyword raises "Unknown command: '<k>'!",
// a missing operand "Missing operand for command: '<k>'!"; operator errors pass through.
// The name is spelled only when `named`; a name longer than kLongestGeneratedName is then cut
// as the steps' names are.
Evaluated evaluateTree(const arbo::BinaryTree<NodeType>& tree, bool fullLanguage,
                       EvaluationObserver* observer, bool named);

}  // namespace relam

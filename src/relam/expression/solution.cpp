#include "relam/expression/solution.h"

#include <cassert>
#include <utility>

#include "errors.h"
#include "relam/expression/commands.h"
#include "relam/expression/operatorcall.h"
#include "relam/expression/treebuilder.h"
#include "relam/expression/expressionparser.h"
#include "relam/expression/resultnames.h"
#include "relam/operators/tableaction.h"

namespace relam {

namespace {

// A table on the evaluation stack. Its own name is left empty; `name` is its real name as a
// recipe of `ResultNames`.
struct Operand {
    Table table;
    int name;
};

Operand popOperand(std::vector<Operand>& operands) {
    Operand top = std::move(operands.back());
    operands.pop_back();
    return top;
}

// Applies the command to the operands and names the result, spelling the operands' names out
// only for an operator that reads them.
Operand apply(const Command& command, Operand& left, Operand* right, const std::string& parameter,
              ResultNames& names) {
    const bool spelled = command.naming == Naming::ReadsNames ||
                         (command.naming == Naming::ReadsNamesUnlessCommon &&
                          !shareAnAttribute(left.table.schema(), right->table.schema()));
    if (spelled) {
        left.table.setName(names.spell(left.name));
        if (right != nullptr) right->table.setName(names.spell(right->name));
    }
    Operand result{command.call(left.table, right != nullptr ? &right->table : nullptr, parameter),
                   0};
    if (spelled) {
        result.name = names.text(result.table.getName());
    } else if (command.naming == Naming::Parameter) {
        result.name = names.text(parameter);
    } else if (command.naming == Naming::WithParameter) {
        result.name = names.call(command.head, left.name, parameter);
    } else {
        result.name = names.call(command.head, left.name, right->name);
    }
    result.table.setName(std::string());
    return result;
}

}  // namespace

Solution::Solution(SafePointer<Database>* d, std::string e) : database(d) {
    if (database != nullptr) database->usePointer();
    try {
        interpret(std::move(e));
    } catch (...) {
        // The tree's nodes are freed with the member as the exception leaves.
        if (database != nullptr) database->freePointer();
        throw;
    }
}

Solution::~Solution() {
    if (database != nullptr) database->freePointer();
}

void Solution::interpret(std::string e) {
    if (ExpressionParser::appliesTo(e)) {
        // The whole line is checked before any table is looked up.
        const ExpressionParser parser(e);
        if (database == nullptr) throw errors::noDatabaseToInterpret();
        parser.build(database->getData(), btree);
        return;
    }
    interpretOperatorCall(operatorCallTokens(e));
}

void Solution::interpretOperatorCall(const std::vector<std::string>& tokens) {
    if (tokens.empty()) return;
    arbo::Node<NodeType>* root = btree.setRoot(NodeType(tokens[0]));
    if (tokens.size() == 1) return;
    if (database == nullptr) throw errors::noDatabaseToInterpret();
    const std::vector<TreeSlot> slots = operandSlots(btree, root, tokens.size() - 1);
    for (std::size_t k = 0; k < slots.size(); ++k) {
        NodeType leaf(database->getData().getTableNamed(tokens[k + 1]));
        placeNode(btree, slots[k], std::move(leaf))->setSterile(true);
    }
}

void Solution::execute() {
    if (btree.getRoot() == nullptr) throw errors::cantExecuteTree();
    if (database == nullptr) throw errors::noDatabaseToExecute();
    database->getData().addResult(execute(btree.getRoot()));
}

Table Solution::execute(arbo::Node<NodeType>* futo) {
    assert(futo != nullptr);
    // A task either evaluates a subtree, leaving its table on top of `tables`, or, when it
    // carries a command, applies that command to the tables its node's children left there.
    // Subtrees are scheduled so that a right subtree is finished before its left sibling
    // starts, the order in which errors would surface from a recursive evaluation.
    struct Task {
        arbo::Node<NodeType>* node;
        const Command* command;
        std::string parameter;
    };
    std::vector<Task> tasks;
    tasks.push_back({futo, nullptr, std::string()});
    std::vector<Operand> operands;
    ResultNames names;
    while (!tasks.empty()) {
        Task task = std::move(tasks.back());
        tasks.pop_back();
        arbo::Node<NodeType>* node = task.node;
        if (task.command != nullptr) {
            Operand left = popOperand(operands);
            if (task.command->operands == 2) {
                Operand right = popOperand(operands);
                operands.push_back(apply(*task.command, left, &right, task.parameter, names));
            } else {
                operands.push_back(apply(*task.command, left, nullptr, task.parameter, names));
            }
            continue;
        }
        if (node->isLeaf()) {
            // An operator node without operands yields the empty table, whatever its keyword.
            Operand leaf{node->getValue().getTable(), 0};
            leaf.name = names.text(leaf.table.getName());
            leaf.table.setName(std::string());
            operands.push_back(std::move(leaf));
            continue;
        }
        const std::string keyword = node->getValue().getCommand();
        const Command* command = findCommand(keyword);
        if (command == nullptr) throw errors::unknownCommand(keyword);
        arbo::Node<NodeType>* left = node->getLeftChild();
        arbo::Node<NodeType>* right = node->getRightChild();
        if (left == nullptr || (command->operands == 2 && right == nullptr)) {
            throw errors::missingOperand(keyword);
        }
        tasks.push_back({node, command, node->getValue().getParameter()});
        tasks.push_back({left, nullptr, std::string()});
        if (command->operands == 2) tasks.push_back({right, nullptr, std::string()});
    }
    assert(operands.size() == 1);
    // The caller names the result itself, so its generated name is never spelled.
    return std::move(operands.back().table);
}

}  // namespace relam

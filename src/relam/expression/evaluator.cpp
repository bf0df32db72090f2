#include "relam/expression/evaluator.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <utility>
#include <variant>

#include "errors.h"
#include "evaluationrules.h"
#include "exception.h"
#include "relam/expression/commands.h"
#include "relam/expression/qualifiednames.h"
#include "relam/operators/labelmatching.h"
#include "relam/operators/resultnames.h"

namespace relam {

namespace {

// A table on the evaluation stack. Its own name is left empty; `name` is its real name as a
// recipe of `ResultNames`, `origins` the relations its attributes came from.
struct Operand {
    Table table;
    int name;
    Origins origins;
};

Operand popOperand(std::vector<Operand>& operands) {
    Operand top = std::move(operands.back());
    operands.pop_back();
    return top;
}

// Whether the command's condition is read against the product of its operands: a binary
// operator's condition (the theta join, and a natural, semi-, anti- or outer join given one).
bool readsTheProduct(const Command& command, const Parameter& read) {
    return command.operands == 2 && command.parameter == ParameterKind::Condition && !read.empty();
}

// The parameter with the names its schema lacks resolved (see qualifiednames.h) in `resolved`,
// or `read` itself. The operands' names are spelled for a command that reads the product.
const Parameter& resolvedParameter(const Command& command, const Operand& left,
                                   const Operand* right, const Parameter& read,
                                   Parameter& resolved) {
    if (command.parameter == ParameterKind::None || read.empty()) return read;
    const bool resolvedNow =
        readsTheProduct(command, read) && right != nullptr
            ? resolveQualifiedNames(read, qualifiedSchema(left.table, right->table),
                                    originsOfProduct(left.origins, right->origins), resolved)
            : resolveQualifiedNames(read, left.table.schema(), left.origins, resolved);
    return resolvedNow ? resolved : read;
}

// Whether the operator matches its operands' attributes (by name and type, or by name alone
// under the workbench's rules), rather than qualifying them.
bool matchesAttributes(Operation operation, const std::string& parameter) {
    switch (operation) {
        case Operation::Join:
            return parameter.empty();
        case Operation::Union:
        case Operation::Minus:
        case Operation::Cut:
        case Operation::Divide:
        case Operation::SemiJoin:
        case Operation::AntiJoin:
        case Operation::LeftJoin:
        case Operation::RightJoin:
        case Operation::FullJoin:
            return true;
        default:
            return false;
    }
}

// Under rules that match attributes by name, the right operand with the left's type labels,
// and a warning for each label that differs.
void matchLabelsByName(const Command& command, const Operand& left, Operand& right,
                       const std::string& parameter, ResultNames& names) {
    if (!evaluationRules().attributesByName || !matchesAttributes(command.operation, parameter))
        return;
    right.table = withLeftLabels(
        left.table.schema(), right.table, [&](const Attribute& l, const Attribute& r) {
            errors::warnTypeLabelsDiffer(command.keyword, l.getSecond(), l.getFirst(),
                                         names.abbreviated(left.name, kLongestStepName),
                                         r.getFirst(),
                                         names.abbreviated(right.name, kLongestStepName));
        });
}

// Under rules where attributes go by name alone, refuses a result with two attributes of one
// name: a product or theta join of two operands of one name qualifies their names alike.
void refuseNamesTwice(const Command& command, const Attributes& schema) {
    if (!evaluationRules().attributesByName) return;
    std::vector<std::string> names;
    names.reserve(schema.entries().size());
    for (const Attribute& a : schema.entries()) names.push_back(a.getSecond());
    std::sort(names.begin(), names.end());
    auto twice = std::adjacent_find(names.begin(), names.end());
    if (twice != names.end()) throw errors::attributeNamedTwice(command.keyword, *twice);
}

// Applies the command to the operands and names the result, spelling the operands' names out
// only for an operator that reads them. `resolved` keeps the parameter as applied when its
// names had to be resolved.
Operand apply(const Command& command, Operand& left, Operand* right, const Parameter& written,
              ResultNames& names, Parameter& resolved) {
    if (written.error) std::rethrow_exception(written.error);
    const std::string& parameter = written.text;
    if (right != nullptr) matchLabelsByName(command, left, *right, parameter, names);
    const Naming naming = namingFor(command, parameter);
    const bool spelled = naming == Naming::ReadsNames ||
                         (naming == Naming::ReadsNamesUnlessCommon &&
                          !shareAnAttribute(left.table.schema(), right->table.schema()));
    if (spelled) {
        left.table.setName(names.spell(left.name));
        if (right != nullptr) right->table.setName(names.spell(right->name));
    }
    const Parameter& read = resolvedParameter(command, left, right, written, resolved);
    Operand result{
        command.call(left.table, right != nullptr ? &right->table : nullptr, read), 0, {}};
    result.origins =
        originsOfResult(command, read, left.table.schema(), left.origins,
                        right != nullptr ? &right->table.schema() : nullptr,
                        right != nullptr ? &right->origins : nullptr, result.table.schema());
    refuseNamesTwice(command, result.table.schema());
    if (spelled) {
        result.name = names.text(result.table.getName());
    } else if (naming == Naming::Parameter) {
        // A rename names its result after the relation it gives ("T" of "T(x, y)").
        const Renaming* renaming = std::get_if<Renaming>(&read.value);
        result.name = names.text(renaming != nullptr ? renaming->relation : parameter);
    } else if (naming == Naming::KeepsOperand) {
        result.name = left.name;
    } else if (naming == Naming::WithParameter) {
        result.name = names.call(command.head, left.name, parameter);
    } else {
        result.name = names.call(command.head, left.name, right->name);
    }
    result.table.setName(std::string());
    return result;
}

// apply(), a failure of which is placed where the program writes the node, unless its operator
// placed it more exactly (at an attribute of the parameter, say).
Operand applyPlaced(const Command& command, Operand& left, Operand* right, const Parameter& read,
                    ResultNames& names, Parameter& resolved, const NodeType& node) {
    try {
        return apply(command, left, right, read, names, resolved);
    } catch (const Exception& e) {
        throw e.placedAt(node.getPlace().line, node.getPlace().column);
    }
}

}  // namespace

Evaluated evaluateTree(const arbo::BinaryTree<NodeType>& tree, bool fullLanguage,
                       EvaluationObserver* observer, bool named) {
    assert(tree.getRoot() != nullptr);
    // A task either evaluates a subtree, leaving its table on top of `operands`, or, when it
    // carries a command, applies that command to the tables its node's children left there.
    // Subtrees are scheduled so that a right subtree is finished before its left sibling
    // starts, the order in which errors would surface from a recursive evaluation.
    struct Task {
        arbo::Node<NodeType>* node;
        const Command* command;
        int depth;
    };
    std::vector<Task> tasks;
    tasks.push_back({tree.getRoot(), nullptr, 0});
    std::vector<Operand> operands;
    ResultNames names;
    while (!tasks.empty()) {
        const Task task = tasks.back();
        tasks.pop_back();
        arbo::Node<NodeType>* node = task.node;
        if (task.command != nullptr) {
            const NodeType& value = node->getValue();
            const std::string parameter = value.getParameter();
            // A tree built from texts has its parameters read here, as they are used.
            Parameter readHere;
            const Parameter* read = value.getReadParameter();
            if (read == nullptr) {
                readHere = readParameter(task.command->parameter, parameter);
                read = &readHere;
            }
            Operand left = popOperand(operands);
            const bool binary = task.command->operands == 2;
            Operand right =
                binary ? popOperand(operands) : Operand{Table("", Attributes()), -1, {}};
            Parameter resolved;
            operands.push_back(applyPlaced(*task.command, left, binary ? &right : nullptr, *read,
                                           names, resolved, value));
            if (observer != nullptr) {
                std::vector<std::string> operandNames{
                    names.abbreviated(left.name, kLongestStepName)};
                if (binary) operandNames.push_back(names.abbreviated(right.name, kLongestStepName));
                // Only a parameter with a text has names to resolve.
                const bool wasResolved = !resolved.text.empty();
                observer->stepEvaluated({value.getCommand(), parameter, std::move(operandNames),
                                         task.depth, operands.back().table, node,
                                         wasResolved ? &resolved : nullptr});
            }
            continue;
        }
        if (node->isLeaf()) {
            // An operator node without operands yields the empty table, whatever its keyword.
            Operand leaf{node->getValue().getTable(), 0, {}};
            leaf.origins = originsOfRelation(leaf.table.schema(), leaf.table.getName());
            leaf.name = names.text(leaf.table.getName());
            leaf.table.setName(std::string());
            operands.push_back(std::move(leaf));
            continue;
        }
        const std::string keyword = node->getValue().getCommand();
        const Command* command = node->getValue().getRow();
        if (command == nullptr) command = findCommand(keyword);
        if (command == nullptr || (!fullLanguage && !command->inOperatorCall))
            throw errors::unknownCommand(keyword);
        arbo::Node<NodeType>* left = node->getLeftChild();
        arbo::Node<NodeType>* right = node->getRightChild();
        if (left == nullptr || (command->operands == 2 && right == nullptr))
            throw errors::missingOperand(keyword);
        tasks.push_back({node, command, task.depth});
        tasks.push_back({left, nullptr, task.depth + 1});
        if (command->operands == 2) tasks.push_back({right, nullptr, task.depth + 1});
    }
    assert(operands.size() == 1);
    Evaluated result{std::move(operands.back().table), std::string()};
    if (named) result.name = names.abbreviated(operands.back().name, kLongestGeneratedName);
    return result;
}

}  // namespace relam

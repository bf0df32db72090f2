#include "relam/solution.h"

#include <cassert>
#include <utility>

#include "exception.h"
#include "relam/expressionparser.h"
#include "relam/operatorcommon.h"
#include "relam/resultnames.h"
#include "relam/tableaction.h"

namespace relam {

namespace {

// Cuts an operator call into its tokens: the text before the first "(", then each piece ended
// by a ",", or by a ")" once no "," is left. Text after the last delimiter is dropped, and a
// text without "(" has no tokens. Nothing is trimmed.
std::vector<std::string> tokenize(const std::string& e) {
    std::vector<std::string> tokens;
    std::size_t open = e.find('(');
    if (open == std::string::npos) return tokens;
    tokens.push_back(e.substr(0, open));
    std::size_t pos = open + 1;
    // Once the commas run out they stay out, so each character is searched about once.
    std::size_t comma = e.find(',', pos);
    while (true) {
        std::size_t end = comma;
        if (end == std::string::npos) {
            end = e.find(')', pos);
            if (end == std::string::npos) break;
        }
        tokens.push_back(e.substr(pos, end - pos));
        pos = end + 1;
        if (comma != std::string::npos) comma = e.find(',', pos);
    }
    return tokens;
}

// How an operator names its result (with the flag true), which tells whether it reads its
// operands' names: the product and the theta join qualify attribute names with them, and so do
// the natural join and the semi-join when their operands share no attribute, since the join is
// then their product. The others only nest them in the name of their result. The semi-join,
// whose name also lists attributes, is left to name its result itself.
enum class Naming {
    Parameter,               // the parameter
    WithParameter,           // head(left, parameter)
    WithOperands,            // head(left, right)
    ReadsNames,              // its own way, from the operands' names
    ReadsNamesUnlessCommon,  // head(left, right) when the operands share an attribute
};

// A keyword of the expression language and the operator it selects. A unary operator reads the
// left operand and the parameter; a binary one reads both operands, and the theta join also the
// parameter. The right operand is null for a unary operator.
struct Command {
    const char* keyword;
    bool binary;
    Naming naming;
    const char* head;  // of the result's name, for the namings that have one
    Table (*call)(const Table& l, const Table* r, const std::string& p);
};

// In comparison order: the first keyword equal to a node's command decides.
const Command commands[] = {
    {"rename", false, Naming::Parameter, "",
     [](const Table& l, const Table*, const std::string& p) { return relam::rename(l, p, true); }},
    {"project", false, Naming::WithParameter, "projection",
     [](const Table& l, const Table*, const std::string& p) {
         return relam::projection(l, p, true);
     }},
    {"select", false, Naming::WithParameter, "select",
     [](const Table& l, const Table*, const std::string& p) { return relam::select(l, p, true); }},
    {"product", true, Naming::ReadsNames, "",
     [](const Table& l, const Table* r, const std::string&) {
         return relam::product(l, *r, true);
     }},
    {"union", true, Naming::WithOperands, "union",
     [](const Table& l, const Table* r, const std::string&) { return relam::uni(l, *r, true); }},
    {"minus", true, Naming::WithOperands, "minus",
     [](const Table& l, const Table* r, const std::string&) { return relam::minus(l, *r, true); }},
    {"divide", true, Naming::WithOperands, "divide",
     [](const Table& l, const Table* r, const std::string&) { return relam::divide(l, *r, true); }},
    {"cut", true, Naming::WithOperands, "cut",
     [](const Table& l, const Table* r, const std::string&) { return relam::cut(l, *r, true); }},
    {"join", true, Naming::ReadsNamesUnlessCommon, "join",
     [](const Table& l, const Table* r, const std::string&) { return relam::join(l, *r, true); }},
    {"tetajoin", true, Naming::ReadsNames, "",
     [](const Table& l, const Table* r, const std::string& p) {
         return relam::tetaJoin(l, *r, p, true);
     }},
    {"halfjoin", true, Naming::ReadsNames, "",
     [](const Table& l, const Table* r, const std::string&) {
         return relam::halfJoin(l, *r, true);
     }},
};

const Command* findCommand(const std::string& keyword) {
    for (const Command& command : commands) {
        if (keyword == command.keyword) return &command;
    }
    return nullptr;
}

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
    bool spelled = command.naming == Naming::ReadsNames ||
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
        if (database == nullptr)
            throw Exception("Solution", "void interpret(std::string)", "No database set!");
        parser.build(database->getData(), btree);
        return;
    }
    interpretOperatorCall(tokenize(e));
}

void Solution::interpretOperatorCall(const std::vector<std::string>& tokens) {
    if (tokens.empty()) return;
    arbo::Node<NodeType>* smallroot = btree.setRoot(NodeType(tokens[0]));
    const std::size_t n = tokens.size() - 1;  // operands
    for (std::size_t k = 1; k <= n; ++k) {
        if (database == nullptr)
            throw Exception("Solution", "void interpret(std::string)", "No database set!");
        NodeType leaf(database->getData().getTableNamed(tokens[k]));
        arbo::Node<NodeType>* current;
        if (k == 1) {
            current = btree.insertLeft(smallroot, std::move(leaf));
        } else if (k < n) {
            smallroot = btree.insertRight(smallroot, NodeType("join"));
            current = btree.insertLeft(smallroot, std::move(leaf));
        } else {
            current = btree.insertRight(smallroot, std::move(leaf));
        }
        current->setSterile(true);
    }
}

void Solution::execute() {
    if (btree.getRoot() == nullptr)
        throw Exception("Solution", "void execute()", "Cant execute Binary tree!");
    if (database == nullptr) throw Exception("Solution", "void execute()", "No database set!");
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
            if (task.command->binary) {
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
        if (command == nullptr) {
            throw Exception("Solution", "Table execute(Node<NodeType>*)",
                            "Unknown command: '" + keyword + "'!");
        }
        arbo::Node<NodeType>* left = node->getLeftChild();
        arbo::Node<NodeType>* right = node->getRightChild();
        if (left == nullptr || (command->binary && right == nullptr)) {
            throw Exception("Solution", "Table execute(Node<NodeType>*)",
                            "Missing operand for command: '" + keyword + "'!");
        }
        tasks.push_back({node, command, node->getValue().getParameter()});
        tasks.push_back({left, nullptr, std::string()});
        if (command->binary) tasks.push_back({right, nullptr, std::string()});
    }
    assert(operands.size() == 1);
    // The caller names the result itself, so its generated name is never spelled.
    return std::move(operands.back().table);
}

}  // namespace relam

#include "relam/expression/solution.h"

#include <utility>

#include "errors.h"
#include "relam/expression/evaluator.h"
#include "relam/expression/expressionparser.h"
#include "relam/expression/operatorcall.h"
#include "relam/expression/treebuilder.h"

namespace relam {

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
        std::vector<Statement> statements = ExpressionParser::parseProgram(e);
        if (database == nullptr) throw errors::noDatabaseToInterpret();
        fullLanguage = true;
        if (statements.size() == 1 && statements.front().assigned.empty()) {
            ExpressionParser::build(statements.front(), database->getData(), btree);
        } else {
            program.statements = std::move(statements);
        }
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
    if (btree.getRoot() == nullptr && program.statements.empty()) throw errors::cantExecuteTree();
    if (database == nullptr) throw errors::noDatabaseToExecute();
    if (!program.statements.empty()) {
        database->getData().addResult(evaluateProgram(program, database->getData()));
        return;
    }
    // The caller names the result itself, so its generated name is never spelled.
    database->getData().addResult(evaluateTree(btree, fullLanguage, nullptr, false).table);
}

}  // namespace relam

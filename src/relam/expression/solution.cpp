#include "relam/expression/solution.h"

#include <exception>
#include <utility>

#include "errors.h"
#include "relam/expression/commands.h"
#include "relam/expression/evaluator.h"
#include "relam/expression/expressionparser.h"
#include "relam/expression/operatorcall.h"
#include "relam/expression/program.h"
#include "relam/expression/textbookparser.h"
#include "relam/expression/treebuilder.h"
#include "relam/operators/parameterlist.h"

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
    // A line of the one-operator language that it refuses, because its first token is no
    // keyword it knows ("π name (...)", "S ⋈ SP", "leftjoin(R,S)") or because it cannot read
    // it, may be read by the full language or the textbook notation. A line that it reads is
    // read as it always was; a line that no reading takes keeps the report it always had.
    const bool oneOperator = !ExpressionParser::appliesTo(e);
    const std::vector<std::string> tokens =
        oneOperator ? operatorCallTokens(e) : std::vector<std::string>();
    const Command* first =
        tokens.empty() ? nullptr : findCommand(std::string(trimBlanks(tokens[0])));
    const bool refused = oneOperator && (first == nullptr || !first->inOperatorCall);
    try {
        interpretAsAlways(e);
    } catch (const Exception&) {
        const std::exception_ptr always = std::current_exception();
        if (!oneOperator || !interpretOtherwise(e)) std::rethrow_exception(always);
        return;
    }
    if (refused) interpretOtherwise(e);
}

void Solution::interpretAsAlways(const std::string& e) {
    if (ExpressionParser::appliesTo(e)) {
        // The whole line is checked before any table is looked up; the textbook notation
        // reads what the full language cannot.
        std::vector<Statement> statements = readStatements(e);
        if (database == nullptr) throw errors::noDatabaseToInterpret();
        fullLanguage = true;
        adopt(std::move(statements));
        return;
    }
    interpretOperatorCall(operatorCallTokens(e));
}

bool Solution::interpretOtherwise(const std::string& e) {
    if (database == nullptr) return false;
    // What the usual reading made stays when no other reading takes the line.
    std::unique_ptr<arbo::BinaryTree<NodeType>> kept = std::move(btree);
    Program keptProgram = std::move(program);
    const bool keptFull = fullLanguage;
    for (int reading = 0; reading < 2; ++reading) {
        btree = std::make_unique<arbo::BinaryTree<NodeType>>();
        program.statements.clear();
        try {
            std::vector<Statement> statements =
                reading == 0 ? ExpressionParser::parseProgram(e) : parseTextbook(e);
            if (reading == 0 && namesAnOddTable(statements)) continue;
            fullLanguage = true;
            adopt(std::move(statements));
            // Every table is looked up now, as the other readings do.
            if (!program.statements.empty()) {
                for (const Statement& statement : program.statements) {
                    for (const SyntaxNode& node : statement.nodes) {
                        if (node.table && database->getData().findTable(node.text) == nullptr) {
                            bool assigned = false;
                            for (const Statement& s : program.statements) {
                                assigned = assigned || s.assigned == node.text;
                            }
                            if (!assigned) database->getData().getTableNamed(node.text);
                        }
                    }
                }
            }
            return true;
        } catch (const Exception&) {
            fullLanguage = false;
        }
    }
    btree = std::move(kept);
    program = std::move(keptProgram);
    fullLanguage = keptFull;
    return false;
}

void Solution::adopt(std::vector<Statement> statements) {
    if (statements.size() == 1 && statements.front().assigned.empty()) {
        ExpressionParser::build(statements.front(), database->getData(), *btree);
    } else {
        program.statements = std::move(statements);
    }
}

void Solution::interpretOperatorCall(const std::vector<std::string>& tokens) {
    if (tokens.empty()) return;
    arbo::Node<NodeType>* root = btree->setRoot(NodeType(tokens[0]));
    if (tokens.size() == 1) return;
    if (database == nullptr) throw errors::noDatabaseToInterpret();
    const std::vector<TreeSlot> slots = operandSlots(*btree, root, tokens.size() - 1);
    for (std::size_t k = 0; k < slots.size(); ++k) {
        NodeType leaf(database->getData().getTableNamed(tokens[k + 1]));
        placeNode(*btree, slots[k], std::move(leaf))->setSterile(true);
    }
}

void Solution::execute() {
    if (btree->getRoot() == nullptr && program.statements.empty()) throw errors::cantExecuteTree();
    if (database == nullptr) throw errors::noDatabaseToExecute();
    if (!program.statements.empty()) {
        database->getData().addResult(evaluateProgram(program, database->getData()));
        return;
    }
    // The caller names the result itself, so its generated name is never spelled.
    database->getData().addResult(evaluateTree(*btree, fullLanguage, nullptr, false).table);
}

}  // namespace relam

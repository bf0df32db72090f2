#include "relam/sql/sqltranslation.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>
#include <vector>

#include "errors.h"
#include "relam/expression/commands.h"
#include "relam/expression/evaluator.h"
#include "relam/expression/expressionparser.h"
#include "relam/sql/sqlquerywriter.h"

namespace relam {

namespace {

using sql::QueryWriter;
using sql::Relation;

// The name of the common table expressions: "q" and a number, or with as many "_" after the
// "q" as it takes for no input table to be named alike. Engines compare names without letter
// case, some even when quoted.
std::string prefixAvoiding(const std::vector<std::string>& tableNames) {
    std::string prefix = "q";
    auto clashes = [&prefix](const std::string& name) {
        if (name.size() <= prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
        }
        return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    while (std::any_of(tableNames.begin(), tableNames.end(), clashes)) prefix += '_';
    return prefix;
}

// The translation of a program, made while relam evaluates it: each step of the evaluation
// becomes the relation of its node, read from the relations of the node's operands. relam
// evaluates first and then tells, so every error that relam raises comes before any SQL is
// made, and each step's schema is named as relam names it. The evaluation runs on the rows,
// not only the schemas: the type of a sum (int or real) depends on them, and a natural join
// later matches attributes by name and type, so a schema alone cannot be known without them.
class Translator : public EvaluationObserver {
    using Node = arbo::Node<NodeType>;

  public:
    Translator(const std::vector<std::string>& tableNames, bool queryOnly)
        : writer(prefixAvoiding(tableNames), queryOnly) {}

    void stepEvaluated(const EvaluationStep& step) override {
        const Node* node = step.node;
        if (!leavesRead) readLeaves(node);
        const NodeType& value = node->getValue();
        // The evaluator found and applied the command, so it is known.
        const Command& command =
            value.getRow() != nullptr ? *value.getRow() : *findCommand(value.getCommand());
        Parameter readHere;
        const Parameter* parameter =
            step.applied != nullptr ? step.applied : value.getReadParameter();
        if (parameter == nullptr) {
            readHere = readParameter(command.parameter, value.getParameter());
            parameter = &readHere;
        }
        const bool binary = command.operands == 2;
        Table left = results.at(node->getLeftChild());
        left.setName(step.operands.at(0));
        Table right("", Attributes());
        if (binary) {
            right = results.at(node->getRightChild());
            right.setName(step.operands.at(1));
        }
        relations[node] =
            writer.apply(command.operation, *parameter, left, relations.at(node->getLeftChild()),
                         binary ? &right : nullptr,
                         binary ? &relations.at(node->getRightChild()) : nullptr, step.result);
        // The schema is all that is kept: the rows stay with the evaluation.
        results.emplace(node, Table(std::string(), step.result.schema()));
    }

    void statementEvaluated(const Node* root, const std::string& assigned,
                            const Table& value) override {
        if (!leavesRead) readLeaves(root);
        last = relations.at(root);
        lastSchema = value.schema();
        if (!assigned.empty()) assignments[assigned] = last;
        // The statement's tree is freed now; its nodes' addresses may come again.
        relations.clear();
        results.clear();
        leavesRead = false;
    }

    std::string script(bool queryOnly) const { return writer.script(last, lastSchema, queryOnly); }

  private:
    // The relations of the leaves of the tree that `node` belongs to, in text order: the tables
    // of the assignments made so far, or input tables.
    void readLeaves(const Node* node) {
        while (node->getParent() != nullptr) node = node->getParent();
        std::vector<const Node*> pending{node};
        while (!pending.empty()) {
            const Node* at = pending.back();
            pending.pop_back();
            if (at->isLeaf()) {
                Table table = at->getValue().getTable();
                auto found = assignments.find(table.getName());
                relations[at] = found != assignments.end() ? found->second : writer.input(table);
                results.emplace(at, Table(table.getName(), table.schema()));
            }
            if (at->getRightChild() != nullptr) pending.push_back(at->getRightChild());
            if (at->getLeftChild() != nullptr) pending.push_back(at->getLeftChild());
        }
        leavesRead = true;
    }

    QueryWriter writer;
    std::map<std::string, Relation> assignments;
    std::map<const Node*, Relation> relations;
    std::map<const Node*, Table> results;
    bool leavesRead = false;
    Relation last;
    Attributes lastSchema;
};

}  // namespace

std::string translateToSql(const arbo::BinaryTree<NodeType>& tree, bool fullLanguage,
                           const SqlOptions& options) {
    if (tree.getRoot() == nullptr) throw errors::cantExecuteTree();
    std::vector<std::string> tableNames;
    std::vector<const arbo::Node<NodeType>*> pending{tree.getRoot()};
    while (!pending.empty()) {
        const arbo::Node<NodeType>* node = pending.back();
        pending.pop_back();
        if (node->isLeaf()) tableNames.push_back(node->getValue().getTable().getName());
        if (node->getLeftChild() != nullptr) pending.push_back(node->getLeftChild());
        if (node->getRightChild() != nullptr) pending.push_back(node->getRightChild());
    }
    Translator translator(tableNames, options.queryOnly);
    Evaluated value = evaluateTree(tree, fullLanguage, &translator, false);
    translator.statementEvaluated(tree.getRoot(), std::string(), value.table);
    return translator.script(options.queryOnly);
}

std::string translateToSql(const Program& program, Database& database, const SqlOptions& options) {
    if (program.statements.empty()) throw errors::cantExecuteTree();
    std::vector<std::string> tableNames;
    // The tables that the program may read, in a database of the translation's own, so that
    // the caller's is left as it was. A name that no table has is left for the evaluation to
    // report, when it comes to it.
    Database tables;
    for (const Statement& statement : program.statements) {
        for (const SyntaxNode& node : statement.nodes) {
            if (!node.table) continue;
            tableNames.push_back(node.text);
            const Table* table = database.findTable(node.text);
            if (table != nullptr && tables.findTable(node.text) == nullptr) tables.addTable(*table);
        }
    }
    Translator translator(tableNames, options.queryOnly);
    evaluateProgram(program, tables, &translator);
    return translator.script(options.queryOnly);
}

}  // namespace relam

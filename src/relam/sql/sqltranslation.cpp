#include "relam/sql/sqltranslation.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "exception.h"
#include "relam/expression/commands.h"
#include "relam/expression/evaluator.h"
#include "relam/expression/expressionparser.h"
#include "relam/sql/sqloperation.h"
#include "relam/sql/sqlquerywriter.h"

namespace relam {

namespace {

using sql::Operation;
using sql::operationOf;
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

// Keeps the result of every step of an evaluation, in the order they come.
class StepRecorder : public EvaluationObserver {
  public:
    void stepEvaluated(const EvaluationStep& step) override {
        // The schema is all that is kept: the rows stay with the evaluation.
        steps.push_back({Table(std::string(), step.result.schema()), step.operands});
    }
    struct Step {
        Table result;
        std::vector<std::string> operands;
    };
    std::vector<Step> steps;
};

// The translation of a program, statement by statement.
class Translator {
  public:
    Translator(const std::vector<std::string>& tableNames, bool queryOnly)
        : writer(prefixAvoiding(tableNames), queryOnly) {}

    // Translates the expression of `tree`, whose leaves hold the tables it reads: input tables,
    // or the tables of the assignments made so far, which name the relations that `assigned`
    // gives. Returns its relation and relam's value of it.
    std::pair<Relation, Table> translate(const arbo::BinaryTree<NodeType>& tree,
                                         bool fullLanguage) {
        arbo::Node<NodeType>* root = tree.getRoot();
        if (root == nullptr)
            throw Exception("Solution", "void execute()", "Cant execute Binary tree!");
        // The nodes in text order (a node before its left and then its right operand).
        std::vector<arbo::Node<NodeType>*> order;
        std::vector<arbo::Node<NodeType>*> pending{root};
        while (!pending.empty()) {
            arbo::Node<NodeType>* node = pending.back();
            pending.pop_back();
            order.push_back(node);
            if (node->getRightChild() != nullptr) pending.push_back(node->getRightChild());
            if (node->getLeftChild() != nullptr) pending.push_back(node->getLeftChild());
        }
        // relam evaluates the expression first: that gives each step's schema, named as relam
        // names it, and raises relam's errors before any SQL is made. It runs on the rows, not
        // only the schemas, since the type of a sum (int or real) depends on them, and a
        // natural join later matches attributes by name and type.
        StepRecorder recorder;
        Evaluated value = evaluateTree(tree, fullLanguage, &recorder, false);

        std::map<const arbo::Node<NodeType>*, Relation> relations;
        std::map<const arbo::Node<NodeType>*, Table> results;
        for (arbo::Node<NodeType>* node : order) {
            if (!node->isLeaf()) continue;
            Table table = node->getValue().getTable();
            auto found = assigned.find(table.getName());
            relations[node] = found != assigned.end() ? found->second : writer.input(table);
            results.emplace(node, Table(table.getName(), table.schema()));
        }
        // The operators as relam evaluates them: operands first, the right one before the left.
        std::size_t next = 0;
        for (auto at = order.rbegin(); at != order.rend(); ++at) {
            arbo::Node<NodeType>* node = *at;
            if (node->isLeaf()) continue;
            const StepRecorder::Step& step = recorder.steps.at(next++);
            const NodeType& value = node->getValue();
            const Command* command = findCommand(value.getCommand());
            std::optional<Operation> operation =
                command != nullptr ? operationOf(*command, value.getParameter()) : std::nullopt;
            if (!operation)
                throw Exception("Solution", "Table execute(Node<NodeType>*)",
                                "Unknown command: '" + value.getCommand() + "'!");
            const bool binary = command->operands == 2;
            Table left = results.at(node->getLeftChild());
            left.setName(step.operands.at(0));
            Table right("", Attributes());
            if (binary) {
                right = results.at(node->getRightChild());
                right.setName(step.operands.at(1));
            }
            relations[node] =
                writer.apply(*operation, value.getParameter(), left,
                             relations.at(node->getLeftChild()), binary ? &right : nullptr,
                             binary ? &relations.at(node->getRightChild()) : nullptr, step.result);
            results.emplace(node, step.result);
        }
        return {relations.at(root), value.table};
    }

    void assign(const std::string& name, const Relation& relation) { assigned[name] = relation; }

    std::string script(const Relation& result, const Attributes& schema, bool queryOnly) const {
        return writer.script(result, schema, queryOnly);
    }

  private:
    QueryWriter writer;
    std::map<std::string, Relation> assigned;
};

}  // namespace

std::string translateToSql(const arbo::BinaryTree<NodeType>& tree, bool fullLanguage,
                           const SqlOptions& options) {
    std::vector<std::string> tableNames;
    std::vector<const arbo::Node<NodeType>*> pending;
    if (tree.getRoot() != nullptr) pending.push_back(tree.getRoot());
    while (!pending.empty()) {
        const arbo::Node<NodeType>* node = pending.back();
        pending.pop_back();
        if (node->isLeaf()) tableNames.push_back(node->getValue().getTable().getName());
        if (node->getLeftChild() != nullptr) pending.push_back(node->getLeftChild());
        if (node->getRightChild() != nullptr) pending.push_back(node->getRightChild());
    }
    Translator translator(tableNames, options.queryOnly);
    auto [relation, value] = translator.translate(tree, fullLanguage);
    return translator.script(relation, value.schema(), options.queryOnly);
}

std::string translateToSql(const Program& program, Database& database, const SqlOptions& options) {
    std::vector<std::string> tableNames;
    for (const Statement& statement : program.statements) {
        for (const SyntaxNode& node : statement.nodes) {
            if (node.table) tableNames.push_back(node.text);
        }
    }
    // The input tables that the program reads, and the values assigned, in a
    // database of the translation's own, so that the caller's is left as it was.
    Database tables;
    std::set<std::string> assignedNames;
    Translator translator(tableNames, options.queryOnly);
    std::pair<Relation, Table> last{Relation(), Table("", Attributes())};
    for (const Statement& statement : program.statements) {
        for (const SyntaxNode& node : statement.nodes) {
            if (node.table && assignedNames.count(node.text) == 0 &&
                tables.findTable(node.text) == nullptr) {
                // The lookup error, for a name that no table has, is relam's own.
                tables.addTable(database.getTableNamed(node.text));
            }
        }
        arbo::BinaryTree<NodeType> tree;
        ExpressionParser::build(statement, tables, tree);
        last = translator.translate(tree, true);
        if (!statement.assigned.empty()) {
            translator.assign(statement.assigned, last.first);
            assignedNames.insert(statement.assigned);
            last.second.setName(statement.assigned);
            tables.assignTable(last.second);
        }
    }
    if (program.statements.empty())
        throw Exception("Solution", "void execute()", "Cant execute Binary tree!");
    return translator.script(last.first, last.second.schema(), options.queryOnly);
}

}  // namespace relam
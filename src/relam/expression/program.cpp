#include "relam/expression/program.h"

#include <exception>
#include <utility>

#include "binarytree.h"
#include "relam/expression/nodetype.h"
#include "relam/expression/textbookparser.h"

namespace relam {

std::vector<Statement> readStatements(std::string_view text, int firstLine, int firstColumn) {
    std::vector<Statement> statements;
    try {
        statements = ExpressionParser::parseProgram(text, firstLine, firstColumn);
        if (namesAnOddTable(statements)) {
            bool hint = false;
            try {
                statements = parseTextbook(text, firstLine, firstColumn, &hint);
            } catch (const Exception&) {
                if (hint) throw;
            }
        }
    } catch (const Exception&) {
        const std::exception_ptr bracketed = std::current_exception();
        bool hint = false;
        try {
            statements = parseTextbook(text, firstLine, firstColumn, &hint);
        } catch (const Exception&) {
            // No reading takes it: the report it has always had, or the notation's hint.
            if (hint) throw;
            std::rethrow_exception(bracketed);
        }
    }
    return statements;
}

Program parseProgram(const std::string& text, int firstLine, int firstColumn) {
    Program program;
    program.statements = readStatements(text, firstLine, firstColumn);
    if (std::exception_ptr error = ExpressionParser::firstParameterError(program.statements))
        std::rethrow_exception(error);
    return program;
}

Table evaluateProgram(const Program& program, Database& database, EvaluationObserver* observer) {
    Table value("", Attributes());
    for (std::size_t k = 0; k < program.statements.size(); ++k) {
        const Statement& statement = program.statements[k];
        const bool last = k + 1 == program.statements.size();
        if (observer != nullptr)
            observer->statementStarting(static_cast<int>(k + 1), statement.assigned);
        arbo::BinaryTree<NodeType> tree;
        ExpressionParser::build(statement, database, tree);
        Evaluated evaluated =
            evaluateTree(tree, true, observer, last && statement.assigned.empty());
        if (observer != nullptr)
            observer->statementEvaluated(tree.getRoot(), statement.assigned, evaluated.table);
        if (!statement.assigned.empty()) {
            evaluated.table.setName(statement.assigned);
            database.assignTable(evaluated.table);
        } else {
            evaluated.table.setName(std::move(evaluated.name));
        }
        if (last) value = std::move(evaluated.table);
    }
    return value;
}

}  // namespace relam

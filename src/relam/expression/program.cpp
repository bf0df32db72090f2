#include "relam/expression/program.h"

#include <exception>
#include <string>
#include <utility>

#include "binarytree.h"
#include "relam/expression/nodetype.h"
#include "relam/expression/textbookparser.h"

namespace relam {

namespace {

// Whether the textbook notation's report `textbook` tells more than the bracketed language's
// `bracketed`: when the bracketed reading met a word that is no keyword and near none (it took
// "π name (S" for the keyword "π name") and the notation read at least as far.
bool tellsMore(const Exception& textbook, const Exception& bracketed) {
    const std::string reason = bracketed.getMessage();
    if (reason.find(": unknown keyword '") == std::string::npos ||
        reason.find("did you mean") != std::string::npos)
        return false;
    if (textbook.getFaultLine() != bracketed.getFaultLine())
        return textbook.getFaultLine() > bracketed.getFaultLine();
    return textbook.getFaultColumn() >= bracketed.getFaultColumn();
}

}  // namespace

Program parseProgram(const std::string& text, int firstLine, int firstColumn) {
    // The bracketed language first, as it reads today; the textbook notation where it refuses
    // the text, or took an operator of the notation for part of a table name.
    Program program;
    try {
        program.statements = ExpressionParser::parseProgram(text, firstLine, firstColumn);
        if (namesAnOddTable(program.statements)) {
            try {
                program.statements = parseTextbook(text, firstLine, firstColumn);
            } catch (const Exception&) {
            }
        }
    } catch (const Exception& bracketed) {
        try {
            program.statements = parseTextbook(text, firstLine, firstColumn);
        } catch (const Exception& textbook) {
            // No reading takes it: the report it has always had, unless the notation's says
            // more of a text that is likely written in it.
            throw tellsMore(textbook, bracketed) ? textbook : bracketed;
        }
    }
    if (std::exception_ptr error = ExpressionParser::firstParameterError(program.statements))
        std::rethrow_exception(error);
    return program;
}

Table evaluateProgram(const Program& program, Database& database, EvaluationObserver* observer) {
    Table value("", Attributes());
    for (std::size_t k = 0; k < program.statements.size(); ++k) {
        const Statement& statement = program.statements[k];
        const bool last = k + 1 == program.statements.size();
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

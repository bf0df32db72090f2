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
// `bracketed`: when the bracketed reading met a word that is no keyword and near none, or took
// a text in the notation for a keyword ("π name (S", "S ⋈[sid] SP"), and the notation read at
// least as far.
bool tellsMore(const Exception& textbook, const Exception& bracketed) {
    const std::string reason = bracketed.getMessage();
    const std::string marker = ": unknown keyword '";
    const std::size_t at = reason.find(marker);
    if (at == std::string::npos) return false;
    const std::size_t from = at + marker.size();
    const std::size_t to = reason.find("'", from);
    const bool misread = to != std::string::npos &&
                         holdsTheNotation(std::string_view(reason).substr(from, to - from));
    if (!misread && reason.find("did you mean") != std::string::npos) return false;
    if (textbook.getFaultLine() != bracketed.getFaultLine())
        return textbook.getFaultLine() > bracketed.getFaultLine();
    return textbook.getFaultColumn() >= bracketed.getFaultColumn();
}

}  // namespace

std::vector<Statement> readStatements(std::string_view text, int firstLine, int firstColumn,
                                      bool notationMayTellMore) {
    // The bracketed language first, as it reads today; the textbook notation where it refuses
    // the text, or took an operator of the notation for part of a table name.
    std::vector<Statement> statements;
    try {
        statements = ExpressionParser::parseProgram(text, firstLine, firstColumn);
        if (namesAnOddTable(statements)) {
            bool hint = false;
            try {
                statements = parseTextbook(text, firstLine, firstColumn, &hint);
            } catch (const Exception&) {
                // A table name that holds the notation's operators is a text in the notation
                // that it refused: its report says why, where "no table named" would not.
                if (hint || (notationMayTellMore && namesTheNotation(statements))) throw;
            }
        }
    } catch (const Exception& bracketed) {
        const std::exception_ptr bracketedError = std::current_exception();
        bool hint = false;
        try {
            statements = parseTextbook(text, firstLine, firstColumn, &hint);
        } catch (const Exception& textbook) {
            // No reading takes it: the report it has always had, unless the notation's hint
            // or its report says more of a text that is likely written in it.
            if (hint || (notationMayTellMore && tellsMore(textbook, bracketed))) throw;
            std::rethrow_exception(bracketedError);
        }
    }
    return statements;
}

Program parseProgram(const std::string& text, int firstLine, int firstColumn) {
    Program program;
    program.statements = readStatements(text, firstLine, firstColumn, true);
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

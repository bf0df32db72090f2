#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "binarytree.h"
#include "relam/expression/commands.h"
#include "relam/expression/nodetype.h"
#include "relam/model/database.h"

namespace relam {

// One operand of a parsed expression: a keyword applied to its operands, or a table name.
struct SyntaxNode {
    bool table;
    std::string text;  // the keyword as written (an alias stays an alias) or the table name
    const Command* command = nullptr;  // the keyword's row; null for a table
    // Between the brackets, read for the command (see below); null for a table.
    std::shared_ptr<const Parameter> parameter;
    std::vector<std::size_t> operands;  // positions in the statement's nodes, in text order
    int line = 0;                       // where `text` starts, counted from 1; 0 if generated
    int column = 0;                     // in characters
    // For a table that a rewrite made rather than one to look up by name (basicform.h): the
    // table itself, and `text` says what it is.
    std::shared_ptr<const Table> generated = nullptr;
};

// One statement of a program: an expression, or an assignment "Name = expression".
struct Statement {
    std::string assigned;  // the name assigned; empty for a bare expression
    // In text order, so the first node is the whole expression and every node comes before its
    // operands.
    std::vector<SyntaxNode> nodes;
    int line;  // where the statement starts
    int column;
};

// The full expression language: operators with a parameter in brackets, applied to tables or
// to other expressions, to any depth, in statements.
//
//   program   := statement { ";" statement } [ ";" ]
//   statement := [ name "=" ] expr
//   expr      := keyword [ "[" param "]" ] "(" expr { "," expr } ")"  |  table
//   keyword   := the keyword of a command or an alias (see commands.h), written exactly
//   table     := the text up to the next "," or ")" at its level; at the top of a statement,
//                up to the statement's end
//   param     := the text up to the matching "]"; brackets nest, and a quoted text '...' hides
//                "[" and "]"
//
// A statement ends at a ";" or a line end outside any parenthesis or bracket, as the shell
// splits its input; "--" starts a comment that runs to the end of the line, outside quoted
// texts. A statement is an assignment when its text before the first "[", "(", "," or ")"
// holds a "=": the name is the text before it, without blanks around it.
//
// An operand is read up to the first "[", "(", "," or ")": when "[" or "(" follows, it is a
// keyword, otherwise a table name. Blanks (space, tab, and inside parentheses line ends) around
// keywords, names, parameters and punctuation are dropped. A parameter is allowed on the
// commands that read one; "[]" (or "[ ]") is allowed on every keyword and, like no brackets at
// all, means the empty parameter. The names of a name-list parameter (project's) lose the blanks
// around each of them ("a , c" gives "a,c"), the form the projection reads. A one-operand
// command takes one operand; the others take two or more, more than two being nested on the
// right as in the one-operator language (see treebuilder.h).
//
// Syntax errors raise with the class "Solution", the signature "void interpret(std::string)"
// and a reason "Syntax error at column N: ..." (columns count characters from 1), or "Syntax error
// at line L, column N: ..." when the text spans several lines or does not start at line 1,
// column 1.
//
// Reading is one left-to-right pass with an explicit stack, linear in the text's length, so
// any depth of nesting is safe.
class ExpressionParser {
  public:
    // Whether line 1 of an input is written in the full language: its text before the first
    // "(" holds a "[" or a "=", or it has no "(" and holds a "=". Other lines belong to the
    // one-operator language.
    static bool appliesTo(std::string_view line);

    // Reads a whole program whose first byte stands at line `firstLine`, column `firstColumn`
    // (as a statement that the shell cut from its input does). Raises the first syntax error
    // met reading left to right; a text without any statement is one. A parameter that its
    // command cannot read keeps its report (Parameter::error), which the caller raises when it
    // chooses (see firstParameterError).
    static std::vector<Statement> parseProgram(std::string_view text, int firstLine = 1,
                                               int firstColumn = 1);

    // The report of the first parameter, in text order, that could not be read; null if none.
    static std::exception_ptr firstParameterError(const std::vector<Statement>& statements);

    // Reads a line holding one expression. Raises as parseProgram does, and also for an
    // assignment or a second statement.
    explicit ExpressionParser(std::string_view line);

    // Builds the expression's tree in the empty `tree`, looking each table up in `database` in
    // text order. The first name that no table has raises the database's lookup error; the
    // nodes built so far stay in `tree`.
    void build(Database& database, arbo::BinaryTree<NodeType>& tree) const;

    // The same for one statement of a program.
    static void build(const Statement& statement, Database& database,
                      arbo::BinaryTree<NodeType>& tree);

  private:
    Statement statement;
};

}  // namespace relam

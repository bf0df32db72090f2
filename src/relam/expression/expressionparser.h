#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "binarytree.h"
#include "relam/model/database.h"
#include "relam/expression/nodetype.h"

namespace relam {

// The full expression language: operators with a parameter in brackets, applied to tables or
// to other expressions, to any depth.
//
//   expr    := keyword [ "[" param "]" ] "(" expr { "," expr } ")"  |  table
//   keyword := the keyword of a command (see commands.h), written exactly
//   table   := the text up to the next "," or ")" at its level (or the line's end)
//   param   := the text up to the matching "]"; brackets nest, and a quoted text '...' hides
//              "[" and "]"
//
// An operand is read up to the first "[", "(", "," or ")": when "[" or "(" follows, it is a
// keyword, otherwise a table name. Blanks (space, tab) around keywords, names, parameters and
// punctuation are dropped. A parameter is allowed on the commands that read one; "[]" (or
// "[ ]") is allowed on every keyword and, like no brackets at all, means the empty parameter.
// The names of a name-list parameter (project's) lose the blanks around each of them ("a , c"
// gives "a,c"), the form the projection reads. A one-operand command takes one operand; the
// others take two or more, more than two being nested on the right as in the one-operator
// language (see treebuilder.h).
//
// The tree has the shape the one-operator language gives: operator nodes holding the keyword
// and the parameter, and sterile leaves holding a copy of each table named.
//
// Reading is one left-to-right pass with an explicit stack, linear in the line's length, so
// any depth of nesting is safe.
class ExpressionParser {
  public:
    // Whether a line is written in the full language: its text before the first "(" holds a
    // "[". Other lines, and lines without "(", belong to the one-operator language.
    static bool appliesTo(std::string_view line);

    // Reads the whole line. Raises the first syntax error met reading left to right, with the
    // class "Solution", the signature "void interpret(std::string)" and a reason "Syntax error
    // at column N: ...", columns counting bytes from 1.
    explicit ExpressionParser(std::string_view line);

    // Builds the expression's tree in the empty `tree`, looking each table up in `database` in
    // text order. The first name that no table has raises the database's lookup error; the
    // nodes built so far stay in `tree`.
    void build(Database& database, arbo::BinaryTree<NodeType>& tree) const;

  private:
    // One operand of the line, a keyword applied to its operands or a table name.
    struct Term {
        bool table;
        std::string text;  // the keyword or the table name, without the blanks around it
        std::string parameter;
        std::vector<std::size_t> operands;  // positions in `terms`, in text order
    };

    // In text order, so the first term is the whole expression and every term comes before its
    // operands.
    std::vector<Term> terms;
};

}  // namespace relam

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "binarytree.h"
#include "relam/expression/expressionparser.h"
#include "relam/expression/nodetype.h"
#include "relam/expression/program.h"
#include "relam/model/database.h"
#include "relam/model/table.h"
#include "safepointer.h"

namespace relam {

// The expression of one run: the tree parsed from its text, and the database it reads its
// tables from and adds its result to.
//
// Invariants: a Solution holds one share of its database handle for its whole life, and its
// tree is complete: every operand named in the text was found and copied into a sterile leaf.
// The tree does not change after construction. Not copyable.
class Solution {
  public:
    // Takes a share of d and parses e. A syntax error of the full language, or else a name that
    // no table has (the database's lookup error), raises; the share is returned and the nodes
    // built so far are freed before it propagates.
    Solution(SafePointer<Database>* d, std::string e);
    Solution(const Solution&) = delete;
    Solution& operator=(const Solution&) = delete;
    // Returns the share of the handle.
    ~Solution();

    // Evaluates the tree (or the program) and adds its table to the database as the result
    // (Database::addResult), which an input table named "result" does not hide. Raises "Cant
    // execute Binary tree!" when the text gave no tree and "No database set!" when there is no
    // handle, in that order of precedence; operator errors pass through unchanged. Nothing is added
    // to the database when it raises.
    void execute();

    // The parsed expression, for inspection.
    const arbo::BinaryTree<NodeType>& getTree() const { return *btree; }

  private:
    // Parses e into the empty tree: with the full language when its text before the first "("
    // holds a "[" or a "=" (see ExpressionParser), otherwise as one operator applied to table
    // names. A program of more than one statement, or one assignment, is kept as `program`
    // instead, and its tables are looked up as it is evaluated.
    void interpret(std::string e);
    // The readings of today: the one-operator language, or the full language when the line
    // says so (see ExpressionParser::appliesTo).
    void interpretAsAlways(const std::string& e);
    // The full language, then the textbook notation; whether one of them read the line and
    // found its tables. Nothing stays of a reading that failed.
    bool interpretOtherwise(const std::string& e);
    // Keeps the statements: one expression as the tree, more as the program.
    void adopt(std::vector<Statement> statements);
    // Builds the tree of one operator applied to the operand tokens that follow it, shaped as
    // every tree is (see treebuilder.h).
    void interpretOperatorCall(const std::vector<std::string>& tokens);

    SafePointer<Database>* database;
    // Replaced whole when a reading of the line fails and another is tried.
    std::unique_ptr<arbo::BinaryTree<NodeType>> btree =
        std::make_unique<arbo::BinaryTree<NodeType>>();
    Program program;
    // Whether the tree holds the full language, whose keywords the evaluation then knows.
    bool fullLanguage = false;
};

}  // namespace relam

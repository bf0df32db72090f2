#pragma once

#include <string>
#include <vector>

#include "binarytree.h"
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
    const arbo::BinaryTree<NodeType>& getTree() const { return btree; }

  private:
    // Parses e into the empty tree: with the full language when its text before the first "("
    // holds a "[" or a "=" (see ExpressionParser), otherwise as one operator applied to table
    // names. A program of more than one statement, or one assignment, is kept as `program`
    // instead, and its tables are looked up as it is evaluated.
    void interpret(std::string e);
    // Builds the tree of one operator applied to the operand tokens that follow it, shaped as
    // every tree is (see treebuilder.h).
    void interpretOperatorCall(const std::vector<std::string>& tokens);

    SafePointer<Database>* database;
    arbo::BinaryTree<NodeType> btree;
    Program program;
    // Whether the tree holds the full language, whose keywords the evaluation then knows.
    bool fullLanguage = false;
};

}  // namespace relam

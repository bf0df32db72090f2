#pragma once

#include <cstddef>
#include <vector>

#include "binarytree.h"
#include "relam/expression/nodetype.h"

// The shape of expression trees, shared by both languages: a call's first operand on the left
// of its node, the others on the right, nested under nodes of the nesting command
// (nestingCommand), so that op(A, B, C) is op(A, join(B, C)).
namespace relam {

// Where a node goes in a tree being built: under `parent`, on its left or its right side, or at
// the root when `parent` is null.
struct TreeSlot {
    arbo::Node<NodeType>* parent;
    bool left;
};

// Puts `value` into `tree` at `slot` and returns its node.
arbo::Node<NodeType>* placeNode(arbo::BinaryTree<NodeType>& tree, const TreeSlot& slot,
                                NodeType value);

// Adds the nesting nodes that `count` operands of the call at `call` need and returns the slots
// of the operands, in operand order: the first on the call's left, each later one but the last
// on the left of a nesting node, and the last on the right of the deepest node (the call itself
// when there are two).
std::vector<TreeSlot> operandSlots(arbo::BinaryTree<NodeType>& tree, arbo::Node<NodeType>* call,
                                   std::size_t count);

}  // namespace relam

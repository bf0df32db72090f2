/*
 * Builds expression trees in their shared shape: placeNode puts a value at a slot, or at the root
 * when the slot has no parent, and operandSlots adds the nesting nodes a call's operands need and
 * returns one slot per operand.
 */
#include "relam/expression/treebuilder.h"

#include <utility>

#include "relam/expression/commands.h"

namespace relam {

arbo::Node<NodeType>* placeNode(arbo::BinaryTree<NodeType>& tree, const TreeSlot& slot,
                                NodeType value) {
    if (slot.parent == nullptr) return tree.setRoot(std::move(value));
    if (slot.left) return tree.insertLeft(slot.parent, std::move(value));
    return tree.insertRight(slot.parent, std::move(value));
}

std::vector<TreeSlot> operandSlots(arbo::BinaryTree<NodeType>& tree, arbo::Node<NodeType>* call,
                                   std::size_t count) {
    std::vector<TreeSlot> slots;
    if (count == 0) return slots;
    slots.reserve(count);
    slots.push_back({call, true});
    arbo::Node<NodeType>* smallroot = call;
    // With count 3 the loop adds one nesting node right of the call, giving the slots call-left,
    // node-left and node-right; with count 1 only call-left is returned.
    for (std::size_t k = 1; k + 1 < count; ++k) {
        smallroot = tree.insertRight(smallroot, NodeType(nestingCommand().keyword));
        slots.push_back({smallroot, true});
    }
    if (count > 1) slots.push_back({smallroot, false});
    return slots;
}

}  // namespace relam

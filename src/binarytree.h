#pragma once

#include <ostream>
#include <utility>
#include <vector>

#include "errors.h"

// A generic binary tree of heap nodes with parent links, a per-node ban on new children, and
// post-order visitors. Walks use an explicit stack, so a tree may be as deep as memory allows.
namespace arbo {

template <typename Type>
class Node;

// A visitor applied to nodes by a walk. Actions live as locals of their concrete class and are
// passed by pointer, never deleted through this base.
template <typename Type>
class Action {
  public:
    virtual void execute(Node<Type>* n) = 0;

  protected:
    Action() = default;
    ~Action() = default;
};

// One node of a tree: a payload held by value and the links to its parent and children.
//
// Invariants: `parent` is the node this one was inserted under (null for a root); a node that
// is sterile accepts no new child, though it keeps the children it has. A node's destructor
// destroys its payload only; the tree that created a node frees its children.
template <typename Type>
class Node {
  public:
    Node() : value(), sterile(false), parent(nullptr), lchild(nullptr), rchild(nullptr) {}
    // The payload is built by default and then assigned from v.
    Node(const Type& v, Node* p, Node* l, Node* r)
        : value(), sterile(false), parent(p), lchild(l), rchild(r) {
        value = v;
    }
    Node(Type&& v, Node* p, Node* l, Node* r)
        : value(std::move(v)), sterile(false), parent(p), lchild(l), rchild(r) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Type& getValue() { return value; }
    const Type& getValue() const { return value; }
    Node* getParent() const { return parent; }
    Node* getLeftChild() const { return lchild; }
    Node* getRightChild() const { return rchild; }
    // True for a node without children, sterile or not.
    bool isLeaf() const { return lchild == nullptr && rchild == nullptr; }
    bool isSterile() const { return sterile; }
    void setSterile(bool s) { sterile = s; }

    // Attaches l as the left child; raises "Left child allready exist!" when there is one, and
    // "The node is streille!" when this node is sterile. The existing child is checked first.
    void setLeftChild(Node* l) {
        if (lchild != nullptr) throw errors::leftChildExists();
        if (sterile) throw errors::sterileNodeLeft();
        lchild = l;
    }

    // The same as setLeftChild, on the right side.
    void setRightChild(Node* r) {
        if (rchild != nullptr) throw errors::rightChildExists();
        if (sterile) throw errors::sterileNodeRight();
        rchild = r;
    }

  private:
    Type value;
    bool sterile;
    Node* parent;
    Node* lchild;
    Node* rchild;
};

// Writes each visited node's payload followed by one blank, with nothing else between them.
template <typename Type>
class WriteAction final : public Action<Type> {
  public:
    explicit WriteAction(std::ostream* o) : output(o) {}
    void execute(Node<Type>* n) override { *output << n->getValue() << " "; }

  private:
    std::ostream* output;  // not owned
};

// A tree owning every node reachable from its root. Not copyable.
template <typename Type>
class BinaryTree {
  public:
    // Frees each node it is given; a post-order walk with it frees a subtree, children first.
    class DeleteAction final : public Action<Type> {
      public:
        void execute(Node<Type>* n) override { delete n; }
    };

    BinaryTree() : root(nullptr), npos() {}
    BinaryTree(const BinaryTree&) = delete;
    BinaryTree& operator=(const BinaryTree&) = delete;
    ~BinaryTree() { clear(); }

    // Makes a new node holding v the root and returns it; the nodes of a previous root are
    // freed.
    Node<Type>* setRoot(const Type& v) {
        Node<Type>* fresh = new Node<Type>(v, nullptr, nullptr, nullptr);
        clear();
        root = fresh;
        return root;
    }

    // Inserts a node holding v as the left child of n and returns it. Raises "Cant insert a
    // node to a child of a null pointer." for a null n, and n's refusal when n has a left child
    // or is sterile; nothing is linked in then.
    Node<Type>* insertLeft(Node<Type>* n, Type v) {
        if (n == nullptr) throw errors::insertLeftOfNull();
        return attach(n, std::move(v), &Node<Type>::setLeftChild);
    }

    // The same as insertLeft, on the right side.
    Node<Type>* insertRight(Node<Type>* n, Type v) {
        if (n == nullptr) throw errors::insertRightOfNull();
        return attach(n, std::move(v), &Node<Type>::setRightChild);
    }

    Node<Type>* getRoot() const { return root; }

    // Calls a->execute on every node of the subtree at n: the left subtree, then the right
    // subtree, then the node itself. Both child links of a node are read before the action
    // sees it, so the action may free the node. Nothing happens for a null n.
    void postorder(Node<Type>* n, Action<Type>* a) {
        if (n == nullptr) return;
        struct Pending {
            Node<Type>* node;
            bool childrenQueued;
        };
        std::vector<Pending> pending{{n, false}};
        while (!pending.empty()) {
            Pending& top = pending.back();
            if (top.childrenQueued) {
                Node<Type>* node = top.node;
                pending.pop_back();
                a->execute(node);
                continue;
            }
            top.childrenQueued = true;
            Node<Type>* left = top.node->getLeftChild();
            Node<Type>* right = top.node->getRightChild();
            // The left child goes on top so that its subtree is finished before the right one.
            if (right != nullptr) pending.push_back({right, false});
            if (left != nullptr) pending.push_back({left, false});
        }
    }

  private:
    // A new node holding v, linked to n by `link`; freed again when n refuses it.
    static Node<Type>* attach(Node<Type>* n, Type v, void (Node<Type>::*link)(Node<Type>*)) {
        Node<Type>* fresh = new Node<Type>(std::move(v), n, nullptr, nullptr);
        try {
            (n->*link)(fresh);
        } catch (...) {
            delete fresh;
            throw;
        }
        return fresh;
    }

    void clear() {
        DeleteAction remove;
        postorder(root, &remove);
        root = nullptr;
    }

    Node<Type>* root;
    Node<Type> npos;  // never linked into the tree
};

}  // namespace arbo

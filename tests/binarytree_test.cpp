/*
 * Tests arbo::BinaryTree and arbo::Node. They cover inserting children by side under a root,
 * refused insertions and the exceptions they raise, postorder walks driven by an Action, and the
 * order in which destruction frees payloads. The Tracked payload writes its id into a shared
 * vector when it is destroyed, so tests compare that log with an expected order. They note the
 * log's size before a scope ends, which sets aside the destructions of argument temporaries.
 * RecordAction gathers the ids a walk visits, and the deepest case builds and tears down its tree
 * inside runOnSmallStack.
 */
#include "binarytree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "exception.h"
#include "smallstack.h"

namespace {

using arbo::BinaryTree;
using arbo::Node;

// A payload that logs its id when destroyed, so a test can see which payloads were freed and
// in which order. Default payloads (such as the tree's spare node) log nothing.
struct Tracked {
    Tracked() = default;
    Tracked(int i, std::vector<int>* l) : id(i), log(l) {}
    // Copies keep both id and log, so every copy logs on its own destruction. That is why each
    // temporary passed to setRoot or an insert adds an entry, and why tests clear the log or note
    // its size first.
    Tracked(const Tracked&) = default;
    Tracked& operator=(const Tracked&) = default;
    // Only a payload given a log writes to it; a payload left at its defaults is destroyed without
    // a trace.
    ~Tracked() {
        if (log != nullptr) log->push_back(id);
    }

    int id = -1;
    std::vector<int>* log = nullptr;
};

// Collects the ids of the nodes a walk visits.
class RecordAction final : public arbo::Action<Tracked> {
  public:
    // Ids are appended in the order execute is called, so visited reads as the walk order itself.
    void execute(Node<Tracked>* n) override { visited.push_back(n->getValue().id); }
    std::vector<int> visited;
};

// Each case builds a root, and may first insert a child on the tested side, set the root sterile,
// or aim at nullptr instead of the root. It checks the exception's source, function and message,
// and checks that neither child link of the root changed.
TEST(BinaryTreeTest, RefusedInsertionsRaiseAndLeaveTheTreeAsItWas) {
    // right chooses insertRight over insertLeft. nullTarget passes nullptr instead of the root.
    // occupied inserts "first" on the tested side beforehand, and sterile sets the root's flag.
    struct Case {
        const char* name;
        bool right;
        bool nullTarget;
        bool occupied;
        bool sterile;
        const char* source;
        const char* function;
        const char* message;
    };
    // The null-target cases are reported by BinaryTree, the others by Node<Type>. The last two
    // cases show that a node both occupied and sterile reports the existing child, not the sterile
    // flag.
    static const Case cases[] = {
        {"left under null", false, true, false, false, "BinaryTree",
         "Node<Type>* insertLeft(Node<Type>*, Type)",
         "Cant insert a node to a child of a null pointer."},
        {"right under null", true, true, false, false, "BinaryTree",
         "Node<Type>* insertRight(Node<Type>*, Type)",
         "Cant insert a node to a child of a null pointer."},
        {"second left child", false, false, true, false, "Node<Type>", "void setLeftChild(Node*)",
         "Left child allready exist!"},
        {"second right child", true, false, true, false, "Node<Type>", "void setRightChild(Node*)",
         "Right child allready exist!"},
        {"left under sterile", false, false, false, true, "Node<Type>", "void setLeftChild(Node*)",
         "The node is streille!"},
        {"right under sterile", true, false, false, true, "Node<Type>", "void setRightChild(Node*)",
         "The node is streille!"},
        {"second left child under sterile", false, false, true, true, "Node<Type>",
         "void setLeftChild(Node*)", "Left child allready exist!"},
        {"second right child under sterile", true, false, true, true, "Node<Type>",
         "void setRightChild(Node*)", "Right child allready exist!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryTree<std::string> tree;
        Node<std::string>* root = tree.setRoot("root");
        Node<std::string>* first = nullptr;
        if (c.occupied)
            first = c.right ? tree.insertRight(root, "first") : tree.insertLeft(root, "first");
        // The flag is set after the first child goes in, so the occupied-and-sterile cases can
        // hold a child at all.
        root->setSterile(c.sterile);
        Node<std::string>* target = c.nullTarget ? nullptr : root;
        try {
            if (c.right)
                tree.insertRight(target, "second");
            else
                tree.insertLeft(target, "second");
            // Reached only when the insertion returned instead of throwing.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.getSource(), c.source);
            EXPECT_EQ(e.getFunction(), c.function);
            EXPECT_EQ(e.getMessage(), c.message);
        }
        // The tested side still holds exactly what it held before, either "first" or nullptr, and
        // the other side is still empty.
        EXPECT_EQ(c.right ? root->getRightChild() : root->getLeftChild(), first);
        EXPECT_EQ(c.right ? root->getLeftChild() : root->getRightChild(), nullptr);
    }
}

TEST(BinaryTreeTest, LinksSidesAndSterileFlag) {
    BinaryTree<std::string> tree;
    Node<std::string>* root = tree.setRoot("root");
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(tree.getRoot(), root);

    Node<std::string>* left = tree.insertLeft(root, "left");
    EXPECT_EQ(root->getLeftChild(), left);
    EXPECT_EQ(left->getParent(), root);
    EXPECT_EQ(left->getValue(), "left");
    // A node with only a left child still takes a right one.
    Node<std::string>* right = tree.insertRight(root, "right");
    EXPECT_EQ(root->getRightChild(), right);
    EXPECT_EQ(right->getParent(), root);
    EXPECT_EQ(root->getLeftChild(), left);

    // Setting the flag refuses a child; clearing it lets the same insertion through, and the node
    // is then no longer a leaf.
    left->setSterile(true);
    EXPECT_TRUE(left->isLeaf());
    EXPECT_THROW(tree.insertLeft(left, "refused"), Exception);
    left->setSterile(false);
    Node<std::string>* grandchild = tree.insertLeft(left, "grandchild");
    EXPECT_EQ(grandchild->getParent(), left);
    EXPECT_FALSE(left->isLeaf());

    // A child on one side only is enough to make a node inner.
    tree.insertRight(right, "only right");
    EXPECT_EQ(right->getLeftChild(), nullptr);
    EXPECT_FALSE(right->isLeaf());
}

// The tree is R, with children L (holding LL and LR) and RR (holding only a right child RRR).
// WriteAction writes each value followed by a blank. A walk from L covers only its subtree, and a
// walk from nullptr writes nothing.
TEST(BinaryTreeTest, PostorderVisitsSubtreesLeftThenRightThenTheNode) {
    BinaryTree<std::string> tree;
    Node<std::string>* r = tree.setRoot("R");
    Node<std::string>* l = tree.insertLeft(r, "L");
    tree.insertLeft(l, "LL");
    tree.insertRight(l, "LR");
    Node<std::string>* rr = tree.insertRight(r, "RR");
    tree.insertRight(rr, "RRR");

    std::ostringstream whole;
    arbo::WriteAction<std::string> writeWhole(&whole);
    tree.postorder(tree.getRoot(), &writeWhole);
    EXPECT_EQ(whole.str(), "LL LR L RRR RR R ");

    std::ostringstream part;
    arbo::WriteAction<std::string> writePart(&part);
    tree.postorder(l, &writePart);
    EXPECT_EQ(part.str(), "LL LR L ");

    std::ostringstream none;
    arbo::WriteAction<std::string> writeNone(&none);
    tree.postorder(nullptr, &writeNone);
    EXPECT_EQ(none.str(), "");
}

// The expected order 3, 4, 2, 6, 5, 1 is the postorder of the tree built below. Each child is
// freed before its parent and the left subtree before the right, with each id appearing once.
TEST(BinaryTreeTest, DestructionFreesEveryNodeOnceAfterItsSubtrees) {
    std::vector<int> log;
    std::size_t before = 0;
    {
        BinaryTree<Tracked> tree;
        Node<Tracked>* root = tree.setRoot(Tracked(1, &log));
        Node<Tracked>* l = tree.insertLeft(root, Tracked(2, &log));
        tree.insertLeft(l, Tracked(3, &log));
        tree.insertRight(l, Tracked(4, &log));
        Node<Tracked>* r = tree.insertRight(root, Tracked(5, &log));
        tree.insertLeft(r, Tracked(6, &log));
        before = log.size();  // the argument temporaries are gone by now
    }
    // Only entries logged after before come from the tree leaving scope.
    std::vector<int> freed(log.begin() + static_cast<long>(before), log.end());
    EXPECT_EQ(freed, (std::vector<int>{3, 4, 2, 6, 5, 1}));

    log.clear();
    { BinaryTree<Tracked> empty; }
    EXPECT_TRUE(log.empty());
}

TEST(BinaryTreeTest, SetRootFreesThePreviousNodes) {
    std::vector<int> log;
    BinaryTree<Tracked> tree;
    Node<Tracked>* old = tree.setRoot(Tracked(1, &log));
    tree.insertLeft(old, Tracked(2, &log));
    // Drops the entries logged by the temporaries of the earlier calls, so the counts below see
    // only what the second setRoot frees.
    log.clear();
    Node<Tracked>* fresh = tree.setRoot(Tracked(3, &log));
    // The argument temporary (3) is logged as well; the old nodes exactly once each.
    EXPECT_EQ(std::count(log.begin(), log.end(), 1), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), 2), 1);
    EXPECT_EQ(tree.getRoot(), fresh);
    EXPECT_TRUE(fresh->isLeaf());
    EXPECT_EQ(fresh->getValue().id, 3);
}

// Both nodes live on the stack and are destroyed in reverse order of declaration, parent (1)
// before child (2).
TEST(BinaryTreeTest, NodeDestructorLeavesItsChildren) {
    std::vector<int> log;
    {
        Node<Tracked> child(Tracked(2, &log), nullptr, nullptr, nullptr);
        Node<Tracked> parent(Tracked(1, &log), nullptr, nullptr, nullptr);
        parent.setLeftChild(&child);
        log.clear();
    }
    // Each payload once: a parent freeing its stack-held child would destroy it twice.
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

// The chain is 100000 nodes deep, with odd i going right and even i going left. A postorder of a
// chain visits the deepest node first, so both visits and frees are expected as depth-1 down to 0.
TEST(BinaryTreeTest, DeepTreeIsBuiltWalkedAndDestroyed) {
    const int depth = 100000;
    std::vector<int> log;
    std::vector<int> visited;
    std::size_t before = 0;
    // Everything the checks need is copied out through the reference captures before the lambda
    // ends, because the tree is destroyed at its closing brace.
    runOnSmallStack([&] {
        BinaryTree<Tracked> tree;
        Node<Tracked>* n = tree.setRoot(Tracked(0, &log));
        for (int i = 1; i < depth; ++i) {
            // Alternating sides, so both child links are followed on the way down.
            n = i % 2 == 0 ? tree.insertLeft(n, Tracked(i, &log))
                           : tree.insertRight(n, Tracked(i, &log));
        }
        RecordAction record;
        tree.postorder(tree.getRoot(), &record);
        visited = record.visited;
        // Taken before the tree's destruction at the lambda's end, so log entries past before are
        // exactly the node frees.
        before = log.size();
    });
    ASSERT_EQ(visited.size(), static_cast<std::size_t>(depth));
    for (int i = 0; i < depth; ++i)
        ASSERT_EQ(visited[static_cast<std::size_t>(i)], depth - 1 - i) << "visit " << i;
    // Exactly depth entries follow before: each node is freed once, and nothing else is logged
    // after that point.
    ASSERT_EQ(log.size() - before, static_cast<std::size_t>(depth));
    for (int i = 0; i < depth; ++i)
        ASSERT_EQ(log[before + static_cast<std::size_t>(i)], depth - 1 - i) << "freed " << i;
}

}  // namespace

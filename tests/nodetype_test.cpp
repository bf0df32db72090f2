/*
 * Checks NodeType, the payload of expression-tree nodes, which holds an operator command string, a
 * copy of a table, or neither. Its copies, moves and assignments carry over the kind and a deep
 * copy of the table. It prints as the command, the table's name or NULL. The last test walks a
 * BinaryTree of NodeTypes in postorder with WriteAction.
 */
#include "relam/expression/nodetype.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "binarytree.h"
#include "relam/model/attributes.h"
#include "relam/model/data.h"
#include "relam/model/row.h"
#include "tablemaker.h"

namespace {

using relam::Attributes;
using relam::Data;
using relam::NodeType;
using relam::Row;
using relam::Table;

Table makeTable(const std::string& name, const relam::test::Rows& rows) {
    return relam::test::makeTable(name, {"x int", "y string"}, rows);
}

// Name, schema and rows in order, as the table's own rendering shows them.
std::string render(const Table& t) {
    std::ostringstream o;
    o << t;
    return o.str();
}

std::string printed(const NodeType& nt) {
    std::ostringstream o;
    o << nt;
    return o.str();
}

// This is what getTable gives for a payload that holds no table: a table with an empty name and no
// attributes.
const std::string emptyTable = render(Table("", Attributes()));

TEST(NodeTypeTest, OperatorPayloadKeepsItsWholeText) {
    static const char* const commands[] = {"project", "join", "a.b, c(d) e ", ""};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        // Any string, even an empty one or one with commas and parentheses, is an operator command
        // kept whole; nothing is split off into the parameter.
        NodeType nt{std::string(command)};
        EXPECT_TRUE(nt.isOperator());
        EXPECT_FALSE(nt.isTable());
        EXPECT_EQ(nt.getCommand(), command);
        EXPECT_EQ(nt.getParameter(), "");
        EXPECT_EQ(render(nt.getTable()), emptyTable);
        EXPECT_EQ(printed(nt), command);
    }
}

TEST(NodeTypeTest, TablePayloadHoldsItsOwnCopy) {
    Table t = makeTable("T", {{"1", "a"}, {"2", "b"}});
    const std::string original = render(t);
    NodeType nt(t);
    EXPECT_TRUE(nt.isTable());
    EXPECT_FALSE(nt.isOperator());
    EXPECT_EQ(nt.getCommand(), "");
    EXPECT_EQ(nt.getParameter(), "");
    // A table payload prints as the table's name, not its contents.
    EXPECT_EQ(printed(nt), "T");
    EXPECT_EQ(render(nt.getTable()), original);

    // Neither the source nor a copy handed out reaches the payload's table.
    t.setRow(Row({Data("3"), Data("c")}));
    t.setName("changed");
    Table out = nt.getTable();
    out.setRow(Row({Data("4"), Data("d")}));
    EXPECT_EQ(render(nt.getTable()), original);
    EXPECT_EQ(printed(nt), "T");
}

TEST(NodeTypeTest, DefaultPayloadIsNeitherKind) {
    NodeType nt;
    EXPECT_FALSE(nt.isTable());
    EXPECT_FALSE(nt.isOperator());
    EXPECT_EQ(printed(nt), "NULL");
    EXPECT_EQ(nt.getCommand(), "");
    EXPECT_EQ(render(nt.getTable()), emptyTable);
}

TEST(NodeTypeTest, SelfAssignmentChangesNothing) {
    NodeType table(makeTable("T", {{"1", "a"}}));
    const std::string before = render(table.getTable());
    // Assigning through a reference exercises self-assignment, once for a table payload and once
    // for an operator payload.
    NodeType& alias = table;
    table = alias;
    EXPECT_TRUE(table.isTable());
    EXPECT_EQ(render(table.getTable()), before);

    NodeType op(std::string("join"));
    NodeType& opAlias = op;
    op = opAlias;
    EXPECT_EQ(op.getCommand(), "join");
    EXPECT_EQ(printed(op), "join");
}

TEST(NodeTypeTest, AssignmentCopiesDeeplyAndTakesTheSourceKind) {
    const Table t = makeTable("T", {{"1", "a"}});
    NodeType target(std::string("project"));
    {
        auto source = std::make_unique<NodeType>(t);
        target = *source;
    }  // the source and its table are gone
    // The target must own a copy of the table, and taking a table payload clears the command the
    // target held before.
    EXPECT_TRUE(target.isTable());
    EXPECT_FALSE(target.isOperator());
    EXPECT_EQ(target.getCommand(), "");
    EXPECT_EQ(printed(target), "T");
    EXPECT_EQ(render(target.getTable()), render(t));

    target = NodeType(std::string("union"));
    EXPECT_TRUE(target.isOperator());
    EXPECT_FALSE(target.isTable());
    EXPECT_EQ(printed(target), "union");
    // Switching back to an operator drops the table, and so does assigning a default payload
    // below.
    EXPECT_EQ(render(target.getTable()), emptyTable);

    target = NodeType();
    EXPECT_EQ(printed(target), "NULL");
    EXPECT_EQ(render(target.getTable()), emptyTable);
}

TEST(NodeTypeTest, CopiesAndMovesKeepTheContent) {
    const Table t = makeTable("T", {{"1", "a"}, {"2", "b"}});
    auto source = std::make_unique<NodeType>(t);
    NodeType copy(*source);
    source.reset();
    EXPECT_TRUE(copy.isTable());
    EXPECT_EQ(render(copy.getTable()), render(t));

    NodeType moved(std::move(copy));
    EXPECT_EQ(render(moved.getTable()), render(t));
    // A payload that was moved from prints NULL, the same as a default one.
    EXPECT_EQ(printed(copy), "NULL");  // NOLINT(bugprone-use-after-move): the state is defined

    NodeType target(std::string("join"));
    target = std::move(moved);
    EXPECT_TRUE(target.isTable());
    EXPECT_EQ(render(target.getTable()), render(t));
    EXPECT_EQ(printed(moved), "NULL");  // NOLINT(bugprone-use-after-move)
}

TEST(NodeTypeTest, WriteActionPrintsOperandsThenOperator) {
    arbo::BinaryTree<NodeType> tree;
    arbo::Node<NodeType>* root = tree.setRoot(NodeType(std::string("join")));
    tree.insertLeft(root, NodeType(makeTable("A", {})));
    tree.insertRight(root, NodeType(makeTable("B", {})));
    std::ostringstream out;
    arbo::WriteAction<NodeType> write(&out);
    tree.postorder(tree.getRoot(), &write);
    // Postorder writes each node followed by a space: the left operand, the right operand, then
    // the operator. Tables appear by their names.
    EXPECT_EQ(out.str(), "A B join ");
}

}  // namespace

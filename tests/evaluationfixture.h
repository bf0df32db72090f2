#pragma once

// What the parser and evaluator tests share: renderings of outcomes and trees, and a fixture
// that evaluates expressions over a fresh database holding its tables.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "binarytree.h"
#include "exception.h"
#include "relam/expression/nodetype.h"
#include "relam/expression/solution.h"
#include "relam/model/database.h"
#include "relam/operators/tableaction.h"
#include "safepointer.h"
#include "tablemaker.h"

namespace relam {
namespace test {

inline std::string render(const Table& t) {
    std::ostringstream o;
    o << t;
    return o.str();
}

inline std::string describe(const Exception& e) {
    return "error " + e.getSource() + " | " + e.getFunction() + " | " + e.getMessage();
}

// What a computation gives: its table as rendered, or the three texts of the error it raised.
inline std::string outcome(const std::function<Table()>& compute) {
    try {
        return "table " + render(compute());
    } catch (const Exception& e) {
        return describe(e);
    }
}

// The tree below n: a table leaf as its name (with "~" when it is not sterile), an operator as
// its keyword with "[parameter]" when the parameter is not empty, and its children in
// parentheses, "_" standing for a missing one. Written with an explicit stack, as trees in
// these tests may be deep.
inline std::string shape(arbo::Node<NodeType>* root) {
    std::string out;
    // A node to write, or (when text is set) a piece of punctuation to write.
    struct Item {
        arbo::Node<NodeType>* node;
        const char* text;
    };
    std::vector<Item> todo{{root, nullptr}};
    while (!todo.empty()) {
        const Item item = todo.back();
        todo.pop_back();
        if (item.text != nullptr) {
            out += item.text;
            continue;
        }
        arbo::Node<NodeType>* n = item.node;
        if (n == nullptr) {
            out += "_";
            continue;
        }
        const NodeType& value = n->getValue();
        std::ostringstream o;
        o << value;
        out += o.str();
        if (value.isTable()) {
            if (!n->isSterile()) out += "~";
            if (n->isLeaf()) continue;
        } else if (!value.getParameter().empty()) {
            out += "[" + value.getParameter() + "]";
        }
        todo.push_back({nullptr, ")"});
        todo.push_back({n->getRightChild(), nullptr});
        todo.push_back({nullptr, ","});
        todo.push_back({n->getLeftChild(), nullptr});
        todo.push_back({nullptr, "("});
    }
    return out;
}

// A database behind its handle, holding the handle's creator share; derived fixtures add their
// tables with add().
class EvaluationTest : public ::testing::Test {
  protected:
    void add(const Table& t) {
        db().addTable(t);
        inputs.push_back(t);
    }
    Database& db() { return handle.getData(); }

    // Tables A, B, C, D (x int), P, Q (x int, y string), S (y string), T (y string, z string),
    // whose pairs give different results under every two-table operator when swapped.
    void addSwapSensitiveTables() {
        const std::vector<std::string> xy{"x int", "y string"};
        add(makeTable("A", {"x int"}, {{"1"}, {"2"}}));
        add(makeTable("B", {"x int"}, {{"2"}, {"3"}}));
        add(makeTable("C", {"x int"}, {{"3"}, {"4"}}));
        add(makeTable("D", {"x int"}, {{"4"}}));
        add(makeTable("P", xy, {{"1", "a"}, {"1", "b"}, {"2", "a"}, {"3", "b"}}));
        add(makeTable("Q", xy, {{"2", "a"}, {"1", "a"}, {"4", "c"}}));
        add(makeTable("S", {"y string"}, {{"a"}, {"b"}}));
        add(makeTable("T", {"y string", "z string"}, {{"a", "u"}, {"c", "v"}}));
    }
    const Table& table(const std::string& name) { return db().getTableNamed(name); }

    // Parses and evaluates e over a fresh database holding the fixture's tables, and returns
    // the table named "result", or the error that parsing or evaluation raised. Checks that
    // exactly one table was added on success and none on an error, and that the Solution
    // returned its share.
    std::string evaluate(const std::string& e) {
        SafePointer<Database> fresh;
        for (const Table& t : inputs) fresh.getData().addTable(t);
        bool evaluated = false;
        std::string result = outcome([&] {
            Solution solution(&fresh, e);
            solution.execute();
            evaluated = true;
            return fresh.getData().getTableNamed("result");
        });
        EXPECT_EQ(fresh.getData().getTableNumber(),
                  static_cast<int>(inputs.size()) + (evaluated ? 1 : 0))
            << e;
        EXPECT_EQ(fresh.getCount(), 1) << e;
        return result;
    }

    // The outcome that the evaluator must reproduce for an expression whose value is given by
    // `direct`: that value renamed to "result" as the evaluator's last step does.
    static std::string expected(const std::function<Table()>& direct) {
        return outcome([&] { return relam::rename(direct(), "result", true); });
    }

    SafePointer<Database> handle;
    std::vector<Table> inputs;  // the tables of `handle`'s database, in order
};

}  // namespace test
}  // namespace relam

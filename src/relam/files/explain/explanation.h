#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "relam/expression/program.h"
#include "relam/model/database.h"
#include "relam/model/table.h"

// An evaluation seen as operator trees: every operator and table of a program, as the user wrote
// it, with the table each gave. The exports (exports.h) draw it.
namespace relam {

// The rows of a node's table an explanation keeps, so that a page or a tree stays small
// whatever the tables hold.
constexpr std::size_t kExplainedRows = 10;
// The longest value, in bytes, those rows keep: a longer one is cut there and ends in "…".
constexpr std::size_t kExplainedValueBytes = 200;

// The deepest tree the exports draw: LaTeX and a browser refuse far shallower nestings than the
// evaluator can take, and the writers recurse.
constexpr int kMaxExplainedDepth = 1000;

struct ExplainNode {
    enum class Kind {
        Operator,  // a keyword applied to operands
        Table,     // a table: an input table, or an assignment already drawn elsewhere
    };
    enum class State { NotRun, Done, Failed };

    Kind kind = Kind::Table;
    State state = State::NotRun;
    std::string keyword;    // as written, an alias kept
    std::string parameter;  // as the command reads it
    std::string name;       // a table's name
    // The name an assignment gave this node's value, when the node is the root of one.
    std::string assigned;
    // An operator the user did not write: the one that nests the third and later operands.
    bool implied = false;
    // A table that names an assignment drawn elsewhere in the same picture.
    bool refersToAssignment = false;
    int statement = 0;  // counted from 1
    // Where the user wrote it, counted from 1; 0 for an implied operator.
    int line = 0;
    int column = 0;
    std::vector<std::string> attributes;
    int rows = 0;
    // The first kExplainedRows rows, each value as written (NULL as "NULL"), cut to
    // kExplainedValueBytes.
    std::vector<std::vector<std::string>> firstRows;
    std::vector<std::size_t> children;  // indexes into Explanation::nodes, operands in order
};

struct Explanation {
    std::vector<ExplainNode> nodes;
    // The tree of the program's value (of the statement that failed, when one did), with the
    // assignments it uses drawn where first used; then the trees of the assignments it does
    // not use, in program order.
    std::vector<std::size_t> roots;
    // Each statement's root, in program order, for the statements that ran or failed.
    std::vector<std::size_t> statementRoots;
    // The failure of the statement that failed; null when the program ran through.
    std::exception_ptr failure;
    // The program's value, named "result", when it ran through.
    Table result{"result", Attributes()};
    // Whether the tables were bags (evaluationrules.h), which every picture says.
    bool bags = false;
};

// The line that a picture shows of an evaluation under bags. Not escaped.
constexpr const char* kBagsNote = "bags: tables keep their repeated rows, as in SQL";

// The name an operator is known by in the command table: an alias's command keyword.
std::string canonicalKeyword(const std::string& keyword);

// Evaluates `program` over `database` statement by statement, as evaluateProgram does (its
// assignments stay in `database`), and records every node. A statement's failure ends the
// program and is kept in the explanation, its node marked Failed, instead of being raised.
// Raises errors::treeTooDeep for a tree deeper than kMaxExplainedDepth, before evaluating.
Explanation explainProgram(const Program& program, Database& database);

}  // namespace relam

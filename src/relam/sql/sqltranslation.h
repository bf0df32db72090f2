#pragma once

#include <string>

#include "binarytree.h"
#include "relam/expression/nodetype.h"

namespace relam {

struct SqlOptions {
    // Only the query, for tables that already live in an engine: no CREATE TABLE, no INSERT.
    bool queryOnly = false;
};

// An expression written as one SQL script that SQLite 3, DuckDB and PostgreSQL run unchanged:
// a CREATE TABLE for each input table that the expression reads (TEXT columns named as its
// attributes), its rows as INSERTs, then one query returning the rows that relam evaluates the
// expression to, under set semantics, with the attributes named as relam names them. Each step
// of the expression is a common table expression; a sort at the top is an ORDER BY.
//
// `tree` is shaped as Solution builds it: operator nodes, and leaves holding the input tables.
// Raises, before writing anything, the errors that evaluating the expression on tables without
// rows would raise (an unknown attribute, a schema mismatch, ...), and the reports of
// errors.h for what SQL cannot hold: a NUL byte or an empty name, an input table without
// attributes or with two of the same name.
std::string translateToSql(const arbo::BinaryTree<NodeType>& tree,
                           const SqlOptions& options = SqlOptions());

}  // namespace relam

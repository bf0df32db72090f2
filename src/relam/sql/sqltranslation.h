#pragma once

#include <string>

#include "binarytree.h"
#include "relam/expression/nodetype.h"
#include "relam/expression/program.h"
#include "relam/model/database.h"

namespace relam {

struct SqlOptions {
    // Only the query, for tables that already live in an engine: no CREATE TABLE, no INSERT.
    bool queryOnly = false;
};

// A program written as one SQL script that SQLite 3, DuckDB and PostgreSQL run unchanged: a
// CREATE TABLE for each input table that the program reads (TEXT columns named as its
// attributes), its rows as INSERTs, then one query returning the rows that relam evaluates the
// program to, under set semantics, with the attributes named as relam names them. Each step of
// each statement is a common table expression, so an assignment is one; a sort of the value
// is an ORDER BY.
//
// The input tables are looked up in `database`, which is not changed. The program is evaluated
// first, rows and all, since a sum's type (int or real) depends on the values and decides what
// a later natural join matches; so the script is made for these tables, and every error that
// relam raises for them is raised before anything is written. Then come the reports of errors.h
// for what SQL cannot hold: a NUL byte or an empty name, an input table without attributes or
// with two of the same name.
std::string translateToSql(const Program& program, Database& database,
                           const SqlOptions& options = SqlOptions());

// The same for an expression tree as Solution builds it for the first line of an input file:
// operator nodes, and leaves holding the input tables. `fullLanguage` as for evaluateTree.
std::string translateToSql(const arbo::BinaryTree<NodeType>& tree, bool fullLanguage,
                           const SqlOptions& options = SqlOptions());

}  // namespace relam

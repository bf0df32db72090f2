#pragma once

#include <string>
#include <vector>

#include "relam/expression/program.h"
#include "relam/files/postgressource.h"
#include "relam/model/database.h"
#include "relam/model/table.h"

namespace relam::cli {

// The tables that `program` reads from outside: the names it uses before any statement assigns
// them, each once, in text order.
std::vector<std::string> inputTablesOf(const Program& program);

// The program's SQL query for the engine its tables live in: the query alone of
// translateToSql, with, ahead of its steps, a common table expression for each table the
// program reads from a source of `db` (an SQLite file, a server), named as the program names
// it, which reads the source's table with every value as text. The query's steps compare
// texts, as relam does, whatever the columns' types on the engine. Raises as translateToSql.
std::string sourceQuery(const Program& program, Database& db);

// Evaluates `program` on the server of `server`: checks it over the tables' attributes, sends
// its sourceQuery, and returns the server's answer, named "result", with the attributes relam
// gives the program's value. Raises tableNotOnServer for a table that the program reads from
// elsewhere, and the server's reports.
Table runOnServer(const Program& program, Database& db, PostgresSource& server);

}  // namespace relam::cli

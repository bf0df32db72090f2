#pragma once

#include <string>
#include <vector>

#include "relam/model/attributes.h"

// What the database sources share: how a table of an SQL engine becomes a relam schema, and the
// query that reads its values as text.
namespace relam::sources {

// `name` as an SQL identifier: in double quotes, a double quote in it written twice, so that
// no name changes the structure of the SQL it is part of.
std::string quoteIdentifier(const std::string& name);

// The type label of a column whose engine names its type `type`: that name with each blank
// written as '_', so that a table written in relam's format reads back (`double precision`
// becomes `double_precision`); `string`, as for CSV, when the column declares no type.
std::string typeLabel(const std::string& type);

// A column of an engine's table: its name and its type as the engine names it.
struct SourceColumn {
    std::string name;
    std::string type;
};

// The schema of a table with these columns, in order.
Attributes schemaOf(const std::vector<SourceColumn>& columns);

// SELECT CAST("c" AS TEXT) AS "c", ... FROM <qualifiedTable>: the values of every column as the
// engine writes them as text, NULL kept, under the columns' names. SQLite and PostgreSQL both
// read it.
std::string textSelect(const std::string& qualifiedTable, const std::vector<SourceColumn>& columns);

}  // namespace relam::sources

#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "relam/files/postgresconnection.h"
#include "relam/files/sourcesql.h"
#include "relam/model/tablesource.h"

namespace relam {

// The tables, views and materialized views of a PostgreSQL server, read when a program names
// them. A name finds the first relation of that name in the search path (as an unquoted
// name would, also when written in capitals: `Suppliers` finds `suppliers` when no relation is
// called `Suppliers`), or `schema.table`. Each column's type label is the type as PostgreSQL
// names it (`integer`, `numeric(10,2)`, `double_precision`, see sources::typeLabel); NULL is
// NULL; every other value is the text PostgreSQL casts it to. Names and values go to the
// server as bound parameters or quoted identifiers, never as SQL text.
class PostgresSource : public TableSource {
  public:
    // With `schemaOnly` a table is read without its rows: for a program that runs on the
    // server or is only translated, the attributes are all that relam needs.
    PostgresSource(std::shared_ptr<PostgresConnection> connection, bool schemaOnly);

    bool holds(const std::string& name) override;
    std::optional<Table> load(const std::string& name) override;
    std::vector<std::string> names() override;
    std::string textQuery(const std::string& name) const override;

    PostgresConnection& connection() { return *server; }

  private:
    struct Relation {
        std::string oid;
        std::string qualifiedName;  // "schema"."name", quoted
    };
    std::optional<Relation> find(const std::string& name);

    std::shared_ptr<PostgresConnection> server;
    bool schemaOnly;
    std::map<std::string, std::optional<Relation>> found;
    std::map<std::string, std::string> queries;
};

}  // namespace relam

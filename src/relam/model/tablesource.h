#pragma once

#include <optional>
#include <string>
#include <vector>

#include "relam/model/table.h"

namespace relam {

// A store of tables outside the run, such as a database file or a server, whose tables are
// read only when a program names them: a Database asks its sources for a name it lacks.
class TableSource {
  public:
    virtual ~TableSource() = default;

    // Whether the source holds a table or view called `name`, without reading its rows.
    virtual bool holds(const std::string& name) = 0;
    // The table called `name`, named so, or nothing when the source holds none. Raises the
    // source's report when it cannot be read.
    virtual std::optional<Table> load(const std::string& name) = 0;
    // The names of the source's tables, for a check of names taken twice.
    virtual std::vector<std::string> names() = 0;
    // An SQL query, in the source's own engine, that gives the rows of the table that load()
    // gave under `name` with every value as the text load() made of it, its columns named as
    // the table's attributes; empty when load() has not given that table.
    virtual std::string textQuery(const std::string& name) const = 0;
};

}  // namespace relam

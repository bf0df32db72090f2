#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "relam/model/tablesource.h"

struct sqlite3;

namespace relam {

// The tables and views of an SQLite database file, read-only. A table is read when a program
// names it: each column's declared type is its attribute's type label (see
// sources::typeLabel), SQL NULL is NULL, and every other value is the text the sqlite3 shell
// prints for it (CAST(value AS TEXT): `5`, `2.5`, `1.0e+20`, a blob's bytes). A name finds the
// table of exactly that name, or else one named alike but for letter case, as SQLite looks up
// names.
class SqliteSource : public TableSource {
  public:
    // Opens `file`; raises sqliteFileUnreadable when it cannot be opened or is not an SQLite
    // database. The file is never written.
    explicit SqliteSource(std::string file);
    ~SqliteSource() override;
    SqliteSource(const SqliteSource&) = delete;
    SqliteSource& operator=(const SqliteSource&) = delete;

    bool holds(const std::string& name) override;
    std::optional<Table> load(const std::string& name) override;
    std::vector<std::string> names() override;
    std::string textQuery(const std::string& name) const override;

  private:
    // The stored name that `name` finds, when one does.
    std::optional<std::string> storedName(const std::string& name);
    [[noreturn]] void fail() const;

    std::string file;
    sqlite3* db = nullptr;
    // The query of each table loaded, by the name it was asked for.
    std::map<std::string, std::string> queries;
};

}  // namespace relam

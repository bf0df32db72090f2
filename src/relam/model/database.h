#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "relam/model/keyedhash.h"
#include "relam/model/table.h"
#include "relam/model/tablesource.h"

namespace relam {

// The run's store of tables, in the order they were added. Tables are never removed, so a
// reference to a stored table stays valid for the database's life. Several tables may share a
// name; lookups by name find the first one added, except that the name "result" finds the
// evaluated result once there is one (see addResult).
class Database {
  public:
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void setName(std::string n) { name = std::move(n); }
    std::string getName() const { return name; }

    // Stores a copy of t after the tables already stored.
    void addTable(const Table& t);
    // Stores a copy of t, named "result", after the tables already stored, as the run's answer:
    // from then on the name "result" finds it, even when the input has a table of that name,
    // so that the answer written is the one the expression evaluated to.
    void addResult(const Table& t);
    // Stores a copy of t as a program's assignment: from then on its name finds it, hiding any
    // table stored before under that name. A table that an earlier assignment stored under the
    // name is replaced in place, so that a program assigning one name over and over holds one
    // table for it, not all of them.
    void assignTable(const Table& t);
    // The first table named `name`; raises "There is no table named: '<name>'!" when none is.
    Table& getTableNamed(std::string name);
    // The first table named `name`, or null when none is. A name that no stored table has is
    // asked of the sources, in the order added, and the first source's table is stored.
    Table* findTable(const std::string& name);
    // Whether findTable would find a table of that name, without reading one from a source.
    bool hasTable(const std::string& name);

    // Adds a source of tables read on demand, after the sources already added. Stored tables,
    // assignments included, hide a source's table of the same name.
    void addSource(std::shared_ptr<TableSource> source);
    const std::vector<std::shared_ptr<TableSource>>& tableSources() const { return sources; }
    // Makes `name` find the table it found before the one it finds now: the table an assignment
    // hid, or none. The table itself stays stored (references to it stay valid) but no name
    // finds it again. Returns false when `name` finds no table.
    bool forget(const std::string& name);
    // The names that find a table, in the order the names first came.
    std::vector<std::string> tableNames() const;
    int getTableNumber() const { return static_cast<int>(tables.size()); }
    // The table stored at `index` (from 0, in the order added), which must be below
    // getTableNumber().
    const Table& tableAt(int index) const { return tables[static_cast<std::size_t>(index)]; }
    Table& tableAt(int index) { return tables[static_cast<std::size_t>(index)]; }

  private:
    std::string name;
    std::deque<Table> tables;  // a deque keeps references stable as tables are added
    // name -> position of its first table
    std::unordered_map<std::string, std::size_t, TextHash> first;
    // name -> its assigned table
    std::unordered_map<std::string, std::size_t, TextHash> assigned;
    std::vector<std::shared_ptr<TableSource>> sources;
    // positions of the tables that forget() took from their names
    std::unordered_set<std::size_t> forgotten;
};

}  // namespace relam

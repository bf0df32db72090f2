/*
 * Keeps tables in a deque by position, with `first` recording what each name finds, `assigned` the
 * slot of each name's assignment, and `forgotten` the positions that forget excludes when it
 * restores an older table. A lookup that misses falls back to the sources, and the loaded table is
 * stored through addTable, so later lookups hit `first`.
 */
#include "relam/model/database.h"

#include "errors.h"

namespace relam {

void Database::addTable(const Table& t) {
    // emplace leaves an existing entry untouched, so a repeated name keeps finding its first
    // table.
    first.emplace(t.getName(), tables.size());
    tables.push_back(t);
}

void Database::addResult(const Table& t) {
    tables.push_back(t);
    tables.back().setName("result");
    // This overwrites the entry, so "result" finds this table even when an input table already has
    // that name.
    first["result"] = tables.size() - 1;
}

void Database::assignTable(const Table& t) {
    const auto earlier = assigned.find(t.getName());
    // The table is replaced in place only while the name still finds the assigned table, which
    // addResult can change for "result". Otherwise a new table is stored and becomes what the name
    // finds.
    if (earlier != assigned.end() && first[t.getName()] == earlier->second) {
        tables[earlier->second] = t;
        return;
    }
    tables.push_back(t);
    first[t.getName()] = tables.size() - 1;
    assigned[t.getName()] = tables.size() - 1;
}

Table* Database::findTable(const std::string& name) {
    auto found = first.find(name);
    if (found != first.end()) return &tables[found->second];
    for (const std::shared_ptr<TableSource>& source : sources) {
        std::optional<Table> loaded = source->load(name);
        if (!loaded) continue;
        // Renaming the table to the name asked for lets later lookups find the stored copy by that
        // name.
        loaded->setName(name);
        addTable(*loaded);
        // back() is the table just stored, since addTable appends.
        return &tables.back();
    }
    return nullptr;
}

bool Database::hasTable(const std::string& name) {
    if (first.count(name) > 0) return true;
    for (const std::shared_ptr<TableSource>& source : sources) {
        if (source->holds(name)) return true;
    }
    return false;
}

void Database::addSource(std::shared_ptr<TableSource> source) {
    sources.push_back(std::move(source));
}

Table& Database::getTableNamed(std::string name) {
    Table* table = findTable(name);
    if (table == nullptr) {
        throw errors::noTableNamed(name, tableNames());
    }
    return *table;
}

bool Database::forget(const std::string& name) {
    auto found = first.find(name);
    if (found == first.end()) return false;
    const std::size_t gone = found->second;
    // Recording the position lets a second forget walk back further. With an input t at 0 and an
    // assignment t at 3, one forget makes t find 0, and a second makes it find nothing.
    forgotten.insert(gone);
    first.erase(found);
    assigned.erase(name);
    // The earliest table of the name still remembered, as addTable would have found it.
    for (std::size_t i = 0; i < gone; ++i) {
        if (tables[i].getName() == name && forgotten.count(i) == 0) {
            first.emplace(name, i);
            break;
        }
    }
    return true;
}

std::vector<std::string> Database::tableNames() const {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const std::string& table = tables[i].getName();
        auto found = first.find(table);
        // Names come in the order of the first table stored under each, and appear only while some
        // table is found by them.
        if (found != first.end() && seen.insert(table).second) names.push_back(table);
    }
    return names;
}

}  // namespace relam

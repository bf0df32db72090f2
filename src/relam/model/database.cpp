#include "relam/model/database.h"

#include "exception.h"

namespace relam {

void Database::addTable(const Table& t) {
    first.emplace(t.getName(), tables.size());
    tables.push_back(t);
}

void Database::addResult(const Table& t) {
    tables.push_back(t);
    tables.back().setName("result");
    first["result"] = tables.size() - 1;
}

void Database::assignTable(const Table& t) {
    const auto earlier = assigned.find(t.getName());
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
    return found == first.end() ? nullptr : &tables[found->second];
}

Table& Database::getTableNamed(std::string name) {
    Table* table = findTable(name);
    if (table == nullptr) {
        throw Exception("Database", "const Table& getTableNamed(std::string)",
                        "There is no table named: '" + name + "'!");
    }
    return *table;
}

}  // namespace relam

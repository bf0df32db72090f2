#include "relam/model/database.h"

#include "errors.h"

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
    if (found != first.end()) return &tables[found->second];
    for (const std::shared_ptr<TableSource>& source : sources) {
        std::optional<Table> loaded = source->load(name);
        if (!loaded) continue;
        loaded->setName(name);
        addTable(*loaded);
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
        throw errors::noTableNamed(name);
    }
    return *table;
}

}  // namespace relam

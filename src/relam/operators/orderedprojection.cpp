#include "relam/operators/tableaction.h"

#include <string>
#include <vector>

#include "errors.h"
#include "relam/expression/resultnames.h"
#include "relam/operators/parameterlist.h"

namespace relam {

Table projectInOrder(const Table& t, std::string parameter, bool l) {
    std::vector<std::string> names = listItems(parameter);
    if (names.empty()) throw errors::noAttributeToProject();
    NameIndex index(t.schema());
    std::vector<int> positions;
    std::vector<Attribute> entries;
    std::vector<bool> listed(static_cast<std::size_t>(t.getColumnNumber()), false);
    for (const std::string& name : names) {
        int p = attributePosition(index, name, errors::signatures::kProjectInOrder);
        if (listed[static_cast<std::size_t>(p)]) throw errors::attributeListedTwice(name);
        listed[static_cast<std::size_t>(p)] = true;
        positions.push_back(p);
        entries.push_back(t.schema().at(p));
    }

    std::string name = l ? callName(heads::kProjection, t.getName(), parameter) : t.getName();
    bool everyInPlace = positions.size() == static_cast<std::size_t>(t.getColumnNumber());
    for (std::size_t c = 0; c < positions.size() && everyInPlace; ++c)
        everyInPlace = positions[c] == static_cast<int>(c);
    if (everyInPlace) {
        // The rows are t's rows, already distinct.
        Table result = t;
        result.setName(std::move(name));
        return result;
    }
    // Every attribute in another order: distinct rows stay distinct.
    bool keepsAll = positions.size() == static_cast<std::size_t>(t.getColumnNumber());
    Table result(std::move(name), Attributes(std::move(entries)));
    std::vector<Data> row(positions.size());
    for (int i = 0; i < t.getRowNumber(); ++i) {
        const Data* values = t.rowValues(i);
        for (std::size_t c = 0; c < positions.size(); ++c) row[c] = values[positions[c]];
        if (keepsAll) {
            result.addDistinctRow(row.data());
        } else {
            result.addRowMoving(row.data());
        }
    }
    return result;
}

}  // namespace relam

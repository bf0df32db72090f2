/*
 * Projects the listed attributes in the order written. Each name is looked up in the schema, and a
 * name that is unknown or listed a second time is refused; the columns at those positions are then
 * taken under the matching schema entries.
 */
#include "relam/operators/tableaction.h"

#include <string>
#include <vector>

#include "errors.h"
#include "relam/operators/parameterlist.h"
#include "relam/operators/resultnames.h"
#include "relam/operators/rowpicking.h"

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
        // `listed` is indexed by column position, so the same attribute named twice fails before
        // any column is taken.
        if (listed[static_cast<std::size_t>(p)]) throw errors::attributeListedTwice(name);
        listed[static_cast<std::size_t>(p)] = true;
        positions.push_back(p);
        entries.push_back(t.schema().at(p));
    }

    std::string name = l ? callName(heads::kProjection, t.getName(), parameter) : t.getName();
    return columnsAt(t, positions, std::move(name), Attributes(std::move(entries)));
}

}  // namespace relam

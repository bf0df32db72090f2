#include "relam/operators/tableaction.h"

#include <list>
#include <string>
#include <vector>

#include "relam/expression/resultnames.h"
#include "relam/operators/operatorcommon.h"

namespace relam {

namespace {

// The names of a projection text: the pieces between its commas, blanks kept. A text ending in
// "," adds no empty name at its end, and the empty text has no names.
std::list<std::string> namesOf(const std::string& text) {
    std::list<std::string> names;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        names.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

}  // namespace

Table pro(const Table& t, std::list<std::string>& names, bool l) {
    const Attributes& schema = t.schema();
    std::vector<Attribute> wanted;
    // Values are read from where each entry matched, which keeps repeated names apart.
    std::vector<int> positions = projectedPositions(schema, names, wanted);

    std::string name = l ? callName(heads::kProjection, t.getName(), nameList(names)) : t.getName();
    if (positions.size() == schema.entries().size()) {
        // Every attribute kept in place: the rows are t's rows, already distinct.
        Table result = t;
        result.setName(std::move(name));
        return result;
    }

    Table result(std::move(name), Attributes(std::move(wanted)));
    std::vector<Data> row(positions.size());
    for (int i = 0; i < t.getRowNumber(); ++i) {
        const Data* values = t.rowValues(i);
        for (std::size_t c = 0; c < positions.size(); ++c) row[c] = values[positions[c]];
        result.addRowMoving(row.data());
    }
    return result;
}

Table projection(const Table& t, std::string parameter, bool l) {
    std::list<std::string> names = namesOf(parameter);
    Table result = pro(t, names, false);
    if (l) result.setName(callName(heads::kProjection, t.getName(), parameter));
    return result;
}

Table projectAsListed(const Table& t, std::string parameter, bool l) {
    std::list<std::string> names = namesOf(parameter);
    if (!names.empty()) {
        // The in-order check alone, so that the error comes from the projection that the
        // order of the names calls for.
        std::vector<Attribute> wanted;
        try {
            projectedPositions(t.schema(), names, wanted);
        } catch (const Exception&) {
            return projectInOrder(t, std::move(parameter), l);
        }
    }
    return projection(t, std::move(parameter), l);
}

Table rename(const Table& t, std::string parameter, bool) {
    Table result = t;
    result.setName(std::move(parameter));
    return result;
}

}  // namespace relam

#include "relam/operators/projection.h"

#include <list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "relam/model/nameindex.h"
#include "relam/operators/resultnames.h"
#include "relam/operators/rowpicking.h"
#include "relam/operators/tableaction.h"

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

Table projectListed(const Table& t, std::list<std::string> names, std::string text, bool l) {
    if (!names.empty()) {
        // The in-order check alone, so that the error comes from the projection that the
        // order of the names calls for.
        std::vector<Attribute> wanted;
        try {
            projectedPositions(t.schema(), names, wanted);
        } catch (const Exception&) {
            return projectInOrder(t, std::move(text), l);
        }
    }
    Table result = pro(t, names, false);
    if (l) result.setName(callName(heads::kProjection, t.getName(), text));
    return result;
}

// Where the list writes the name that a projection of `schema` refuses: the first one the schema
// lacks, or else the first one listed again.
Position faultyNameAt(const Attributes& schema, const ProjectionList& list) {
    NameIndex index(schema);
    for (const NameItem& item : list.names) {
        if (index.indexOf(item.name) < 0) return item.at;
    }
    std::set<std::string_view> seen;
    for (const NameItem& item : list.names) {
        if (!seen.insert(item.name).second) return item.at;
    }
    return Position();
}

}  // namespace

ProjectionList readProjectionList(std::string_view text, SourceLocator& locator) {
    ProjectionList list;
    std::vector<ListItem> items = listItemsAt(text);
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (k > 0) list.text += ',';
        list.text += items[k].text;
    }
    // As namesOf reads the text: a last empty name is no name.
    if (!items.empty() && items.back().text.empty()) items.pop_back();
    for (ListItem& item : items)
        list.names.push_back({std::move(item.text), locator.at(item.offset)});
    return list;
}

std::vector<int> projectedPositions(const Attributes& schema, const std::list<std::string>& names,
                                    std::vector<Attribute>& wanted) {
    NameIndex first(schema);
    wanted.clear();
    wanted.reserve(names.size());
    for (const std::string& name : names) {
        int at = first.indexOf(name);
        wanted.emplace_back(at < 0 ? std::string() : schema.at(at).getFirst(), name);
    }
    // The inclusion walk of Attributes::operator<=, remembering where each entry matched.
    std::vector<int> positions;
    positions.reserve(wanted.size());
    if (wanted.size() <= schema.entries().size()) {
        for (int p = 0; p < schema.getSize() && positions.size() < wanted.size(); ++p) {
            if (schema.at(p) == wanted[positions.size()]) positions.push_back(p);
        }
    }
    if (wanted.empty() || positions.size() < wanted.size()) throw errors::projectionRefused();
    return positions;
}

Table pro(const Table& t, std::list<std::string>& names, bool l) {
    const Attributes& schema = t.schema();
    std::vector<Attribute> wanted;
    // Values are read from where each entry matched, which keeps repeated names apart.
    std::vector<int> positions = projectedPositions(schema, names, wanted);

    std::string name = l ? callName(heads::kProjection, t.getName(), nameList(names)) : t.getName();
    return columnsAt(t, positions, std::move(name), Attributes(std::move(wanted)));
}

Table projection(const Table& t, std::string parameter, bool l) {
    std::list<std::string> names = namesOf(parameter);
    Table result = pro(t, names, false);
    if (l) result.setName(callName(heads::kProjection, t.getName(), parameter));
    return result;
}

Table projectAsListed(const Table& t, std::string parameter, bool l) {
    std::list<std::string> names = namesOf(parameter);
    return projectListed(t, std::move(names), std::move(parameter), l);
}

Table projectAsListed(const Table& t, const ProjectionList& list, bool l) {
    std::list<std::string> names;
    for (const NameItem& item : list.names) names.push_back(item.name);
    try {
        return projectListed(t, std::move(names), list.text, l);
    } catch (const Exception& e) {
        const Position at = faultyNameAt(t.schema(), list);
        throw e.placedAt(at.line, at.column);
    }
}

Table rename(const Table& t, std::string parameter, bool) {
    Table result = t;
    result.setName(std::move(parameter));
    return result;
}

}  // namespace relam

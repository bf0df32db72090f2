#include "relam/operators/operatorcommon.h"

#include "errors.h"
#include "relam/model/nameindex.h"

namespace relam {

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

Table rowsAt(const Table& source, const std::vector<int>& kept, std::string name,
             const Attributes& schema) {
    Table result(std::move(name), schema);
    // Shared rows keep the source's whole storage alive for as long as the result lives, so
    // only a result that keeps at least half of them shares; a smaller one gets a copy.
    if (kept.size() * 2 >= static_cast<std::size_t>(source.getRowNumber())) {
        result.shareRowsAt(source, kept);
        return result;
    }
    result.reserveRows(static_cast<int>(kept.size()), false);
    for (int i : kept) result.addDistinctRow(source.rowValues(i));
    return result;
}

}  // namespace relam

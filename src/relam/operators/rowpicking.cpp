#include "relam/operators/rowpicking.h"

#include "relam/operators/bags.h"

namespace relam {

Table rowsAt(const Table& source, const std::vector<int>& kept, std::string name,
             const Attributes& schema) {
    Table result(std::move(name), schema);
    // Shared rows keep the source's whole storage alive for as long as the result lives, so
    // only a result that keeps at least half of them shares; a smaller one gets a copy.
    if (kept.size() * 2 >= static_cast<std::size_t>(source.getRowNumber())) {
        result.shareRowsAt(source, kept);
        return result;
    }
    result.reserveRows(static_cast<int>(kept.size()));
    for (int i : kept) result.addDistinctRow(source.rowValues(i));
    return result;
}

Table columnsAt(const Table& source, const std::vector<int>& positions, std::string name,
                const Attributes& schema) {
    const std::size_t width = static_cast<std::size_t>(source.getColumnNumber());
    bool everyInPlace = positions.size() == width;
    for (std::size_t c = 0; c < positions.size() && everyInPlace; ++c)
        everyInPlace = positions[c] == static_cast<int>(c);
    if (everyInPlace) {
        // The rows are the source's rows, already distinct.
        Table result = source;
        result.setName(std::move(name));
        return result;
    }
    // Every attribute in another order: distinct rows stay distinct. Bags keep every row.
    const bool keepsAll = positions.size() == width || keepsRepeats();
    Table result(std::move(name), schema);
    std::vector<Data> row(positions.size());
    for (int i = 0; i < source.getRowNumber(); ++i) {
        const Data* values = source.rowValues(i);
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

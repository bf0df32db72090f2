#include "relam/operators/rowpicking.h"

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
    result.reserveRows(static_cast<int>(kept.size()), false);
    for (int i : kept) result.addDistinctRow(source.rowValues(i));
    return result;
}

}  // namespace relam

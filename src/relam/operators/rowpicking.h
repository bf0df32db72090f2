#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "relam/model/table.h"

// Building a result from rows its operands already hold: some rows of one table, some values
// of each of its rows, or the accepted pairs of rows of two.
namespace relam {

// The table named `name` with `schema` (as wide as `source`'s) holding the rows of `source` at
// the ascending positions `kept`, in that order. A result of at least half of `source`'s rows
// shares its storage, where the rows left out stay unseen until the result is compacted; a
// smaller one gets a copy of its rows.
Table rowsAt(const Table& source, const std::vector<int>& kept, std::string name,
             const Attributes& schema);

// The table named `name` with `schema` (one entry for each position) whose rows are the rows
// of `source` in its order, each cut to its values at the distinct `positions`; a row that the
// cut makes equal to an earlier one is kept once. Every attribute kept in place shares
// `source`'s rows.
Table columnsAt(const Table& source, const std::vector<int>& positions, std::string name,
                const Attributes& schema);

// Offers every row of t1 followed by every row of t2, t1's rows outermost, to `keep` (which
// sees the values in `out`'s schema order) and adds those it accepts to `out`, whose width
// must be the sum of theirs.
template <typename Keep>
void addCombinations(const Table& t1, const Table& t2, Table& out, Keep keep) {
    std::size_t w1 = static_cast<std::size_t>(t1.getColumnNumber());
    std::size_t w2 = static_cast<std::size_t>(t2.getColumnNumber());
    std::vector<Data> row(w1 + w2);
    for (int i = 0; i < t1.getRowNumber(); ++i) {
        const Data* left = t1.rowValues(i);
        for (int j = 0; j < t2.getRowNumber(); ++j) {
            const Data* right = t2.rowValues(j);
            std::copy(left, left + w1, row.begin());
            std::copy(right, right + w2, row.begin() + static_cast<std::ptrdiff_t>(w1));
            // Distinct rows on both sides make distinct pairs: no need to look for duplicates.
            if (keep(row.data())) out.addDistinctRow(row.data());
        }
    }
}

}  // namespace relam

#include "relam/operators/bags.h"

#include <climits>
#include <numeric>
#include <vector>

#include "errors.h"
#include "relam/operators/keyindex.h"
#include "relam/operators/rowpicking.h"

namespace relam {

namespace {

// How many copies of each of t1's rows `keep` lets through, the first ones in t1's order: it
// is told the copies t1 and t2 hold of the row (m and n) and answers how many to keep. The
// rows of t1 and of t2 are grouped by all their values, a hash lookup for each row.
template <typename Keep>
Table keepCopies(const Table& t1, const Table& t2, std::string name, Keep keep) {
    std::vector<int> kept;
    const int rows1 = t1.getRowNumber();
    if (t1.getColumnNumber() == 0) {
        // Every row is the empty row: one group on each side.
        kept.resize(static_cast<std::size_t>(keep(rows1, t2.getRowNumber())));
        std::iota(kept.begin(), kept.end(), 0);
        return rowsAt(t1, kept, std::move(name), t1.schema());
    }
    std::vector<int> every(static_cast<std::size_t>(t1.getColumnNumber()));
    std::iota(every.begin(), every.end(), 0);
    const KeyIndex left(t1, every);
    const KeyIndex right(t2, every);
    // For each distinct row of t1: how many copies t1 and t2 hold, then how many to keep.
    std::vector<int> budget(static_cast<std::size_t>(left.keyCount()), 0);
    for (int i = 0; i < rows1; ++i) ++budget[static_cast<std::size_t>(left.keyOfRow(i))];
    for (int key = 0; key < left.keyCount(); ++key) {
        const int first = left.firstRow(key);
        const int other = right.find(t1.rowValues(first), every);
        int copies = 0;
        for (int j = other < 0 ? -1 : right.firstRow(other); j >= 0; j = right.nextRow(j)) ++copies;
        std::size_t k = static_cast<std::size_t>(key);
        budget[k] = keep(budget[k], copies);
    }
    for (int i = 0; i < rows1; ++i) {
        int& left_over = budget[static_cast<std::size_t>(left.keyOfRow(i))];
        if (left_over > 0) {
            kept.push_back(i);
            --left_over;
        }
    }
    return rowsAt(t1, kept, std::move(name), t1.schema());
}

}  // namespace

Table unionAll(const Table& t1, const Table& t2, std::string name) {
    if (static_cast<long long>(t1.getRowNumber()) + t2.getRowNumber() > INT_MAX)
        throw errors::bagTooLarge();
    // t1's rows, shared with t1, then t2's: no row is looked for, so no index is built.
    Table result = t1;
    result.setName(std::move(name));
    result.reserveRows(t2.getRowNumber());
    for (int j = 0; j < t2.getRowNumber(); ++j) result.addDistinctRow(t2.rowValues(j));
    return result;
}

Table exceptAll(const Table& t1, const Table& t2, std::string name) {
    return keepCopies(t1, t2, std::move(name), [](int m, int n) { return m > n ? m - n : 0; });
}

Table intersectAll(const Table& t1, const Table& t2, std::string name) {
    return keepCopies(t1, t2, std::move(name), [](int m, int n) { return m < n ? m : n; });
}

Table withoutRepeats(const Table& t) {
    Table result = t;
    result.removeRepeats();
    return result;
}

}  // namespace relam

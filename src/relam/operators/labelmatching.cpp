/*
 * Makes the right operand's attributes carry the left's type labels wherever the names agree,
 * reporting each change through `changed`; the table is rebuilt over the same rows only when at
 * least one label differed.
 */
#include "relam/operators/labelmatching.h"

#include <numeric>
#include <vector>

#include "relam/model/nameindex.h"
#include "relam/operators/rowpicking.h"

namespace relam {

Table withLeftLabels(const Attributes& left, const Table& right, const LabelChange& changed) {
    const NameIndex names(left);
    std::vector<Attribute> entries = right.schema().entries();
    bool relabelled = false;
    for (Attribute& entry : entries) {
        const int found = names.indexOf(entry.getSecond());
        if (found < 0) continue;
        const Attribute& match = left.at(found);
        if (match.getFirst() == entry.getFirst()) continue;
        changed(match, entry);
        entry = match;
        relabelled = true;
    }
    if (!relabelled) return right;
    // Every row index is kept, so rowsAt shares the rows under the new schema rather than copying
    // them.
    std::vector<int> every(static_cast<std::size_t>(right.getRowNumber()));
    std::iota(every.begin(), every.end(), 0);
    return rowsAt(right, every, right.getName(), Attributes(std::move(entries)));
}

}  // namespace relam

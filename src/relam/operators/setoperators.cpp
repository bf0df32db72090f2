#include "relam/operators/tableaction.h"

#include <vector>

#include "errors.h"
#include "relam/operators/bags.h"
#include "relam/operators/resultnames.h"
#include "relam/operators/rowpicking.h"
#include "relam/operators/schemamismatch.h"

namespace relam {

namespace {

// The rows of t1, in t1's order, that t2 has (`wanted` true) or lacks (false), named `name`.
// Each row costs one hash lookup in t2; the result shares t1's rows when it keeps at least half
// of them (rowsAt).
Table filterByMembership(const Table& t1, const Table& t2, bool wanted, std::string name) {
    std::vector<int> kept;
    // The lookups build an index over t2's rows, which t2 shares with the table it was copied
    // from; it is freed as soon as they are done, so that the result's rows can take its memory.
    Table probed = t2;
    probed.containsEach(
        t1.getRowNumber(), [&t1](int i) { return t1.rowValues(i); },
        [&kept, wanted](int i, bool contained) {
            if (contained == wanted) kept.push_back(i);
        });
    return rowsAt(t1, kept, std::move(name), t1.schema());
}

}  // namespace

Table uni(const Table& t1, const Table& t2, bool l) {
    if (t1.schema() != t2.schema())
        throw schemaMismatchOf(errors::signatures::kUnion, "union", t1.schema(), t2.schema());
    std::string name = l ? callName(heads::kUnion, t1.getName(), t2.getName()) : t1.getName();
    if (keepsRepeats()) return unionAll(t1, t2, std::move(name));
    // t1's rows, shared with t1, then t2's rows that t1 lacks: distinct all, so no index is
    // needed to add them, and the one the lookups built is freed before they are added.
    Table result = t1;
    result.setName(std::move(name));
    std::vector<int> missing;
    result.containsEach(
        t2.getRowNumber(), [&t2](int j) { return t2.rowValues(j); },
        [&missing](int j, bool contained) {
            if (!contained) missing.push_back(j);
        });
    for (int j : missing) result.addDistinctRow(t2.rowValues(j));
    return result;
}

Table minus(const Table& t1, const Table& t2, bool l) {
    if (t1.schema() != t2.schema())
        throw schemaMismatchOf(errors::signatures::kMinus, "minus", t1.schema(), t2.schema());
    std::string name = l ? callName(heads::kMinus, t1.getName(), t2.getName()) : t1.getName();
    if (keepsRepeats()) return exceptAll(t1, t2, std::move(name));
    return filterByMembership(t1, t2, false, std::move(name));
}

Table cut(const Table& t1, const Table& t2, bool l) {
    if (t1.schema() != t2.schema())
        throw schemaMismatchOf(errors::signatures::kCut, "cut", t1.schema(), t2.schema());
    std::string name = l ? callName(heads::kCut, t1.getName(), t2.getName()) : t1.getName();
    if (keepsRepeats()) return intersectAll(t1, t2, std::move(name));
    return filterByMembership(t1, t2, true, std::move(name));
}

}  // namespace relam

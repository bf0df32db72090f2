/*
 * Selection: rows are kept where a condition, parsed from text or given as a tree, matches them.
 * When l is set, the result is named "select(T, condition)"; otherwise it keeps the operand's
 * name. A condition that keeps every row returns the operand itself, and any other result goes
 * through rowsAt.
 */
#include "relam/operators/tableaction.h"

#include <vector>

#include "relam/operators/condition.h"
#include "relam/operators/resultnames.h"
#include "relam/operators/rowpicking.h"

namespace relam {

Table select(const Table& t, std::string parameter, bool l) {
    return select(t, readCondition(parameter), l);
}

Table select(const Table& t, const ConditionTree& tree, bool l) {
    Condition condition(tree, t.schema());
    std::string name = l ? callName(heads::kSelect, t.getName(), tree.text) : t.getName();

    if (condition.keepsEveryRow()) {
        Table result = t;
        result.setName(std::move(name));
        return result;
    }
    std::vector<int> kept;
    for (int i = 0; i < t.getRowNumber(); ++i) {
        if (condition.matches(t.rowValues(i))) kept.push_back(i);
    }
    condition.warnOfTextOrdering("select", t.schema(),
                                 [](int, long long tested) { return tested + 1; });
    return rowsAt(t, kept, std::move(name), t.schema());
}

}  // namespace relam

#include "relam/operators/tableaction.h"

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "relam/operators/bags.h"
#include "relam/operators/condition.h"
#include "relam/operators/joinplan.h"
#include "relam/operators/keyindex.h"
#include "relam/operators/projection.h"
#include "relam/operators/resultnames.h"
#include "relam/operators/rowpicking.h"

namespace relam {

Table join(const Table& t1, const Table& t2, bool l) {
    if (!shareAnAttribute(t1.schema(), t2.schema())) {
        Table result = product(t1, t2, false);
        if (l) result.setName(callName(heads::kJoin, t1.getName(), t2.getName()));
        return result;
    }
    JoinPlan plan = planJoin(t1.schema(), t2.schema());

    Table result(l ? callName(heads::kJoin, t1.getName(), t2.getName()) : std::string(),
                 plan.schema);
    // Hash t2 on the common attributes, probe with each row of t1: the matches come out by
    // t1's rows, then by t2's rows, as a scan of the product would find them.
    KeyIndex right(t2, plan.right_common);
    std::size_t w1 = static_cast<std::size_t>(t1.getColumnNumber());
    std::vector<Data> row(w1 + plan.right_extra.size());
    // Rows that cannot repeat, or bags, which keep repeats, need no lookup.
    const bool appended = plan.keepsAllOfRight || keepsRepeats();
    auto rowOfT1 = [&t1](int i) { return t1.rowValues(i); };
    right.findEach(t1.getRowNumber(), rowOfT1, plan.left_common, [&](int i, int key) {
        if (key < 0) return;
        const Data* left = t1.rowValues(i);
        for (int j = right.firstRow(key); j >= 0; j = right.nextRow(j)) {
            const Data* values = t2.rowValues(j);
            std::copy(left, left + w1, row.begin());
            for (std::size_t c = 0; c < plan.right_extra.size(); ++c)
                row[w1 + c] = values[plan.right_extra[c]];
            if (appended) {
                result.addDistinctRow(row.data());
            } else {
                result.addRowMoving(row.data());
            }
        }
    });
    return result;
}

// The projection of the natural join onto t1's attributes, as the join's schema names them.
// The projection then reads each value from t1's part of the join, so a row of t1 is kept when
// t2 has a match for it, and the join itself need not be built.
Table halfJoin(const Table& t1, const Table& t2, bool) {
    const bool joined_as_product = !shareAnAttribute(t1.schema(), t2.schema());
    JoinPlan plan;
    if (!joined_as_product) plan = planJoin(t1.schema(), t2.schema());
    Attributes joined_schema = joined_as_product ? qualifiedSchema(t1, t2) : plan.schema;
    std::list<std::string> names;
    for (int p = 0; p < t1.getColumnNumber(); ++p) names.push_back(joined_schema.at(p).getSecond());

    std::vector<Attribute> kept;
    std::vector<int> positions = projectedPositions(joined_schema, names, kept);
    for (std::size_t c = 0; c < positions.size(); ++c) {
        // Only repeated names, qualified alike from both operands, make the check match
        // outside t1's part; then take the plain road.
        if (positions[c] != static_cast<int>(c)) {
            Table joined = join(t1, t2, true);
            return pro(joined, names, true);
        }
    }
    std::string name = callName(
        heads::kProjection, callName(heads::kJoin, t1.getName(), t2.getName()), nameList(names));

    std::vector<int> matched;
    if (joined_as_product) {
        if (t2.getRowNumber() > 0) {
            for (int i = 0; i < t1.getRowNumber(); ++i) matched.push_back(i);
        }
    } else {
        KeyIndex right(t2, plan.right_common);
        right.findEach(
            t1.getRowNumber(), [&t1](int i) { return t1.rowValues(i); }, plan.left_common,
            [&matched](int i, int key) {
                if (key >= 0) matched.push_back(i);
            });
    }
    if (!joined_as_product && static_cast<int>(matched.size()) == t1.getRowNumber()) {
        // The schema is t1's own: share its rows.
        Table result = t1;
        result.setName(std::move(name));
        return result;
    }
    return rowsAt(t1, matched, std::move(name), Attributes(std::move(kept)));
}

// The selection runs on each pair of rows as the product makes it, so the product itself is
// never held; the projection then keeps every attribute.
Table tetaJoin(const Table& t1, const Table& t2, std::string param, bool l) {
    return tetaJoin(t1, t2, readCondition(param), l);
}

Table tetaJoin(const Table& t1, const Table& t2, const ConditionTree& tree, bool) {
    const std::string& param = tree.text;
    Attributes schema = qualifiedSchema(t1, t2);
    Condition condition(tree, schema);
    Table selected(
        callName(heads::kSelect, callName(heads::kProduct, t1.getName(), t2.getName()), param),
        schema);
    addCombinations(t1, t2, selected,
                    [&condition](const Data* row) { return condition.matches(row); });
    // The pairs come t1's rows outermost, as addCombinations makes them.
    const int leftWidth = t1.getColumnNumber();
    const long long rightRows = t2.getRowNumber();
    condition.warnOfTextOrdering("theta join", schema, [&](int position, long long tested) {
        return 1 + (position < leftWidth ? tested / rightRows : tested % rightRows);
    });

    std::list<std::string> names;
    for (const Attribute& a : schema.entries()) names.push_back(a.getSecond());
    return pro(selected, names, true);
}

}  // namespace relam

#include "relam/operators/tableaction.h"

#include <algorithm>
#include <string>
#include <vector>

#include "relam/operators/bags.h"
#include "relam/operators/joinplan.h"
#include "relam/operators/keyindex.h"
#include "relam/operators/resultnames.h"
#include "relam/operators/rowpicking.h"

namespace relam {

namespace {

// Which rows of two tables have a partner in the other under the natural join: a row of t1
// whose values at the common attributes equal those of some row of t2. Without common
// attributes the join is the product, where every row of one table meets every row of the
// other: a row has a partner exactly when the other table has a row.
struct Partners {
    std::vector<bool> left;   // per row of t1
    std::vector<bool> right;  // per row of t2
};

Partners findPartners(const Table& t1, const Table& t2, const JoinPlan& plan) {
    Partners partners;
    std::size_t n1 = static_cast<std::size_t>(t1.getRowNumber());
    std::size_t n2 = static_cast<std::size_t>(t2.getRowNumber());
    if (plan.left_common.empty()) {
        partners.left.assign(n1, n2 > 0);
        partners.right.assign(n2, n1 > 0);
        return partners;
    }
    // One pass of t1's rows over t2 hashed on the common attributes; a key of t2 that some row
    // of t1 finds gives every row of t2 with that key a partner.
    KeyIndex right(t2, plan.right_common);
    std::vector<bool> keyMet(static_cast<std::size_t>(right.keyCount()), false);
    partners.left.assign(n1, false);
    right.findEach(
        t1.getRowNumber(), [&t1](int i) { return t1.rowValues(i); }, plan.left_common,
        [&](int i, int key) {
            if (key < 0) return;
            partners.left[static_cast<std::size_t>(i)] = true;
            keyMet[static_cast<std::size_t>(key)] = true;
        });
    partners.right.resize(n2);
    for (std::size_t j = 0; j < n2; ++j)
        partners.right[j] = keyMet[static_cast<std::size_t>(right.keyOfRow(static_cast<int>(j)))];
    return partners;
}

// The natural join, then the rows of t1 without a partner (when `padLeft`) in t1's order, then
// those of t2 (when `padRight`) in t2's order, each padded with NULL where its table has no
// value. A row of t2 takes the common attributes' places in t1's part, so that it lines up
// with the joined rows. Without common attributes the join is the product, whose schema puts
// all of t1's attributes before all of t2's.
Table outerJoin(const Table& t1, const Table& t2, bool padLeft, bool padRight, const char* keyword,
                bool l) {
    JoinPlan plan = planJoin(t1.schema(), t2.schema());
    Table result = join(t1, t2, false);
    result.setName(l ? callName(keyword, t1.getName(), t2.getName()) : std::string());
    Partners partners = findPartners(t1, t2, plan);

    std::vector<int> added = plan.right_extra;
    if (plan.left_common.empty()) {
        added.clear();
        for (int q = 0; q < t2.getColumnNumber(); ++q) added.push_back(q);
    }
    std::size_t w1 = static_cast<std::size_t>(t1.getColumnNumber());
    std::vector<Data> row(w1 + added.size());
    // A padded row equal to a joined row, or to another padded row, would need a row without
    // a partner to meet one. Only two rows of t2 that differ just in an attribute it repeats
    // pad to the same row; then the set insert drops the second.
    const bool appended = plan.keepsAllOfRight || keepsRepeats();
    auto add = [&result, appended](std::vector<Data>& values) {
        if (appended) {
            result.addDistinctRow(values.data());
        } else {
            result.addRowMoving(values.data());
        }
    };
    if (padLeft) {
        for (int i = 0; i < t1.getRowNumber(); ++i) {
            if (partners.left[static_cast<std::size_t>(i)]) continue;
            const Data* values = t1.rowValues(i);
            std::copy(values, values + w1, row.begin());
            std::fill(row.begin() + static_cast<std::ptrdiff_t>(w1), row.end(), Data());
            add(row);
        }
    }
    if (padRight) {
        for (int j = 0; j < t2.getRowNumber(); ++j) {
            if (partners.right[static_cast<std::size_t>(j)]) continue;
            const Data* values = t2.rowValues(j);
            std::fill(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(w1), Data());
            for (std::size_t c = 0; c < plan.left_common.size(); ++c)
                row[static_cast<std::size_t>(plan.left_common[c])] = values[plan.right_common[c]];
            for (std::size_t c = 0; c < added.size(); ++c) row[w1 + c] = values[added[c]];
            add(row);
        }
    }
    return result;
}

}  // namespace

Table antiJoin(const Table& t1, const Table& t2, bool l) {
    JoinPlan plan = planJoin(t1.schema(), t2.schema());
    Partners partners = findPartners(t1, t2, plan);
    std::vector<int> kept;
    for (int i = 0; i < t1.getRowNumber(); ++i) {
        if (!partners.left[static_cast<std::size_t>(i)]) kept.push_back(i);
    }
    return rowsAt(t1, kept,
                  l ? callName(heads::kAntijoin, t1.getName(), t2.getName()) : t1.getName(),
                  t1.schema());
}

Table leftJoin(const Table& t1, const Table& t2, bool l) {
    return outerJoin(t1, t2, true, false, heads::kLeftjoin, l);
}

Table rightJoin(const Table& t1, const Table& t2, bool l) {
    return outerJoin(t1, t2, false, true, heads::kRightjoin, l);
}

Table fullJoin(const Table& t1, const Table& t2, bool l) {
    return outerJoin(t1, t2, true, true, heads::kFulljoin, l);
}

}  // namespace relam

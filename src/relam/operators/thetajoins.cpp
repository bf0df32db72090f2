// The outer, semi- and anti-joins with a condition. Each pairs the rows of its operands as the
// theta join does, on the product's schema with every attribute qualified by its table's name,
// and so names its attributes as the theta join does.
#include "relam/operators/tableaction.h"

#include <algorithm>
#include <string>
#include <vector>

#include "relam/operators/bags.h"
#include "relam/operators/resultnames.h"
#include "relam/operators/rowpicking.h"

namespace relam {

namespace {

// Which rows of t1 and of t2 meet some row of the other under the condition.
struct Met {
    std::vector<bool> left;
    std::vector<bool> right;
};

// Offers every pair of rows, t1's rows outermost, to the condition; `joined` gets each pair it
// accepts unless null. With `stopAtFirst` (and no `joined`) a row of t1 stops at its first
// partner, which is all a semi- or anti-join needs to know.
Met matchPairs(const Table& t1, const Table& t2, const Condition& condition, Table* joined,
               bool stopAtFirst) {
    const std::size_t w1 = static_cast<std::size_t>(t1.getColumnNumber());
    const std::size_t w2 = static_cast<std::size_t>(t2.getColumnNumber());
    Met met{std::vector<bool>(static_cast<std::size_t>(t1.getRowNumber()), false),
            std::vector<bool>(static_cast<std::size_t>(t2.getRowNumber()), false)};
    std::vector<Data> row(w1 + w2);
    for (int i = 0; i < t1.getRowNumber(); ++i) {
        const Data* left = t1.rowValues(i);
        std::copy(left, left + w1, row.begin());
        for (int j = 0; j < t2.getRowNumber(); ++j) {
            const Data* right = t2.rowValues(j);
            std::copy(right, right + w2, row.begin() + static_cast<std::ptrdiff_t>(w1));
            if (!condition.matches(row.data())) continue;
            met.left[static_cast<std::size_t>(i)] = true;
            met.right[static_cast<std::size_t>(j)] = true;
            // Distinct rows on both sides make distinct pairs.
            if (joined != nullptr) joined->addDistinctRow(row.data());
            if (stopAtFirst) break;
        }
    }
    return met;
}

// The theta join, then the rows of t1 without a partner (when `padLeft`) in t1's order, then
// those of t2 (when `padRight`) in t2's order, padded with NULL.
Table thetaOuterJoin(const Table& t1, const Table& t2, const ConditionTree& tree, bool padLeft,
                     bool padRight, const char* head) {
    Attributes schema = qualifiedSchema(t1, t2);
    const Condition condition(tree, schema);
    Table result(callName(head, t1.getName(), t2.getName()), schema);
    const Met met = matchPairs(t1, t2, condition, &result, false);
    const std::size_t w1 = static_cast<std::size_t>(t1.getColumnNumber());
    const std::size_t w2 = static_cast<std::size_t>(t2.getColumnNumber());
    std::vector<Data> row(w1 + w2);
    if (padLeft) {
        for (int i = 0; i < t1.getRowNumber(); ++i) {
            if (met.left[static_cast<std::size_t>(i)]) continue;
            const Data* values = t1.rowValues(i);
            std::copy(values, values + w1, row.begin());
            std::fill(row.begin() + static_cast<std::ptrdiff_t>(w1), row.end(), Data());
            // A joined row holds a row of t1 that has a partner: never this one.
            result.addDistinctRow(row.data());
        }
    }
    if (padRight) {
        for (int j = 0; j < t2.getRowNumber(); ++j) {
            if (met.right[static_cast<std::size_t>(j)]) continue;
            const Data* values = t2.rowValues(j);
            std::fill(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(w1), Data());
            std::copy(values, values + w2, row.begin() + static_cast<std::ptrdiff_t>(w1));
            // Only a row of t1 all NULL and one of t2 all NULL, both without a partner, pad
            // to the same row; the set keeps it once (a bag keeps both).
            if (padLeft && !keepsRepeats()) {
                result.addRow(row.data());
            } else {
                result.addDistinctRow(row.data());
            }
        }
    }
    return result;
}

// The rows of t1 that have a partner in t2 under the condition (or, with `without`, that have
// none), its attributes named as the theta join of t1 and t2 names t1's; the table `name`.
Table thetaFilter(const Table& t1, const Table& t2, const ConditionTree& tree, bool without,
                  std::string name) {
    const Attributes schema = qualifiedSchema(t1, t2);
    const Condition condition(tree, schema);
    const Met met = matchPairs(t1, t2, condition, nullptr, true);
    std::vector<int> kept;
    for (int i = 0; i < t1.getRowNumber(); ++i) {
        if (met.left[static_cast<std::size_t>(i)] != without) kept.push_back(i);
    }
    std::vector<Attribute> own(schema.entries().begin(),
                               schema.entries().begin() + t1.getColumnNumber());
    return rowsAt(t1, kept, std::move(name), Attributes(std::move(own)));
}

}  // namespace

Table thetaLeftJoin(const Table& t1, const Table& t2, const ConditionTree& condition) {
    return thetaOuterJoin(t1, t2, condition, true, false, heads::kLeftjoin);
}

Table thetaRightJoin(const Table& t1, const Table& t2, const ConditionTree& condition) {
    return thetaOuterJoin(t1, t2, condition, false, true, heads::kRightjoin);
}

Table thetaFullJoin(const Table& t1, const Table& t2, const ConditionTree& condition) {
    return thetaOuterJoin(t1, t2, condition, true, true, heads::kFulljoin);
}

Table thetaSemiJoin(const Table& t1, const Table& t2, const ConditionTree& condition) {
    return thetaFilter(t1, t2, condition, false,
                       callName(heads::kSemijoin, t1.getName(), t2.getName()));
}

Table thetaRightSemiJoin(const Table& t1, const Table& t2, const ConditionTree& condition) {
    return thetaFilter(t2, t1, condition, false,
                       callName(heads::kRightsemijoin, t1.getName(), t2.getName()));
}

Table thetaAntiJoin(const Table& t1, const Table& t2, const ConditionTree& condition) {
    return thetaFilter(t1, t2, condition, true,
                       callName(heads::kAntijoin, t1.getName(), t2.getName()));
}

}  // namespace relam

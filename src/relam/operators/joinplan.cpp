/*
 * Works out from two schemas how the natural join lines up its operands. It first pairs each left
 * attribute with the first equal entry of the right schema. It then builds the result schema from
 * the left entries followed by the right entries not yet present. Finally it notes whether every
 * right position was either paired or added.
 */
#include "relam/operators/joinplan.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace relam {

JoinPlan planJoin(const Attributes& left, const Attributes& right) {
    JoinPlan plan;
    std::unordered_map<Attribute, int, AttributeHash> first_in_right;
    // emplace never overwrites, so a repeated right attribute keeps its first position.
    for (int q = 0; q < right.getSize(); ++q) first_in_right.emplace(right.at(q), q);
    for (int p = 0; p < left.getSize(); ++p) {
        auto found = first_in_right.find(left.at(p));
        if (found != first_in_right.end()) {
            plan.left_common.push_back(p);
            plan.right_common.push_back(found->second);
        }
    }
    // As Attributes::operator+ builds the schema: an entry of t2 already present, in t1 or
    // earlier in t2, adds nothing.
    std::vector<Attribute> entries = left.entries();
    std::unordered_set<Attribute, AttributeHash> present(entries.begin(), entries.end());
    for (int q = 0; q < right.getSize(); ++q) {
        // insert fails for a right entry equal to a left one or to an earlier right one, so that
        // position is not added.
        if (present.insert(right.at(q)).second) {
            plan.right_extra.push_back(q);
            entries.push_back(right.at(q));
        }
    }
    plan.schema = Attributes(std::move(entries));
    std::vector<bool> used(static_cast<std::size_t>(right.getSize()), false);
    for (int q : plan.right_common) used[static_cast<std::size_t>(q)] = true;
    for (int q : plan.right_extra) used[static_cast<std::size_t>(q)] = true;
    // Right (a, a) with a absent from left: position 0 is added, position 1 is neither, so this is
    // false.
    plan.keepsAllOfRight = std::find(used.begin(), used.end(), false) == used.end();
    return plan;
}

}  // namespace relam

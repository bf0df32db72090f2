#pragma once

#include <vector>

#include "relam/model/attributes.h"

namespace relam {

// How the natural join lines up its operands, found once from their schemas. Common attributes
// are equal entries (type and name) of both schemas.
struct JoinPlan {
    std::vector<int> left_common;   // t1 positions of the common attributes, in t1's order
    std::vector<int> right_common;  // the t2 position equal to each (its first such entry)
    std::vector<int> right_extra;   // t2 positions that the result adds after t1's attributes
    Attributes schema;              // t1's attributes, then t2's that t1 lacks
    // Whether every t2 position is common or added: then distinct pairs of matching rows give
    // distinct result rows. A t2 attribute repeated with its type is neither, and two rows of
    // t2 that differ only there give the same result row.
    bool keepsAllOfRight = true;
};

// The plan of the natural join of a table with schema `left` and one with schema `right`.
JoinPlan planJoin(const Attributes& left, const Attributes& right);

}  // namespace relam

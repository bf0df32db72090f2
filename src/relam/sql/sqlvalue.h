#pragma once

#include <functional>
#include <string>

#include "relam/operators/valueexpression.h"

namespace relam::sql {

// `value`, a computed value of relam, as an SQL expression giving the text that relam computes
// (NULL where relam's is NULL): arithmetic in DOUBLE PRECISION on operands that read as
// numbers, its result written back as text without a trailing ".0"; "||", lower, upper,
// length, substr, abs, round and coalesce as the engines have them. `columnAt` gives the SQL of
// the column at a position of the value's schema.
//
// A sub-expression that must be read both as a text and as a number is named once in a scalar
// subquery, so the SQL grows with the value's length, whatever its nesting. Numbers agree with
// relam's to the 15 significant digits that the engines' floating point keeps.
std::string valueSql(const BoundValue& value, const std::function<std::string(int)>& columnAt);

}  // namespace relam::sql

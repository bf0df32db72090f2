#pragma once

#include <functional>
#include <string>

#include "relam/operators/condition.h"

namespace relam::sql {

// `condition`, a condition of relam's selection or theta join, as an SQL condition that holds
// for exactly the rows that relam's condition keeps. `columnAt` gives the SQL of the column at
// a position of the condition's schema. Each comparison is never unknown (one with a NULL side
// is false, so that "not" turns it true, as relam's does), and compares as numbers when both
// sides read as numbers, as texts otherwise, as relam does.
std::string conditionSql(const Condition& condition,
                         const std::function<std::string(int)>& columnAt);

}  // namespace relam::sql

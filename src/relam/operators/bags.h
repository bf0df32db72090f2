#pragma once

#include <string>

#include "evaluationrules.h"
#include "relam/model/table.h"

// What tables as bags (EvaluationRules::bags) need of their own: the set operators as SQL's ALL
// forms, and duplicate removal. Every other operator keeps a row's copies as it keeps the row,
// so it needs only to add its rows without looking for equal ones (keepsRepeats()).
//
// Each result's order is fixed: union keeps t1's rows then t2's; difference and intersection
// keep rows of t1 in t1's order, the first copies of each row; duplicate removal keeps each row
// at its first place.
namespace relam {

// Whether tables are bags under the rules in force.
inline bool keepsRepeats() {
    return evaluationRules().bags;
}

// UNION ALL: every row of t1, then every row of t2, as many times as each holds it (m + n);
// named `name`, with t1's schema. Raises errors::bagTooLarge when the result would hold more
// rows than a table can.
Table unionAll(const Table& t1, const Table& t2, std::string name);
// EXCEPT ALL: of a row that t1 holds m times and t2 n times, the first max(m - n, 0) copies of
// t1, in t1's order; named `name`.
Table exceptAll(const Table& t1, const Table& t2, std::string name);
// INTERSECT ALL: of a row that t1 holds m times and t2 n times, the first min(m, n) copies of
// t1, in t1's order; named `name`.
Table intersectAll(const Table& t1, const Table& t2, std::string name);
// t's rows, each once, at its first place; t's name.
Table withoutRepeats(const Table& t);

}  // namespace relam

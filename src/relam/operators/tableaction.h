#pragma once

#include <list>
#include <string>

#include "relam/model/table.h"
#include "relam/operators/attributerename.h"
#include "relam/operators/condition.h"
#include "relam/operators/grouping.h"
#include "relam/operators/projection.h"
#include "relam/operators/rowlimit.h"
#include "relam/operators/sorting.h"

// The relational operators. Each takes its tables by constant reference and returns a new
// table; the trailing flag only decides whether the result is named after the operator and its
// operands. Failures raise Exception with the class "TableAction".
namespace relam {

// The projection onto the attributes named in `parameter`, separated by "," (blanks kept),
// which must be part of t's schema in its order.
Table projection(const Table& t, std::string parameter, bool l = true);
// The projection onto the attributes `names`, as projection() checks them.
Table pro(const Table& t, std::list<std::string>& names, bool l = true);
// The selection: the rows of t for which the condition `parameter` holds (every row without one).
Table select(const Table& t, std::string parameter, bool l = true);
// t itself, named `parameter`.
Table rename(const Table& t, std::string parameter, bool l = true);

// The Cartesian product: every row of t1 with every row of t2, attributes named table.attribute.
Table product(const Table& t1, const Table& t2, bool l = true);
// The union: t1's rows, then t2's rows that t1 lacks; both schemas must be equal.
Table uni(const Table& t1, const Table& t2, bool l = true);
// The difference: t1's rows that t2 lacks; both schemas must be equal.
Table minus(const Table& t1, const Table& t2, bool l = true);
// The intersection: t1's rows that t2 has; both schemas must be equal.
Table cut(const Table& t1, const Table& t2, bool l = true);

// The division: t1's values of the attributes t2 lacks that t1 holds with every row of t2.
Table divide(const Table& t1, const Table& t2, bool l = true);

// The natural join on the attributes both have (equal type and name); without any, the product.
Table join(const Table& t1, const Table& t2, bool l = true);
// The theta join: the rows of the product for which the condition `param` holds.
Table tetaJoin(const Table& t1, const Table& t2, std::string param, bool l = true);
// The semi-join: t1's rows that have a partner in t2 under the natural join.
Table halfJoin(const Table& t1, const Table& t2, bool l = true);

// Operators that textbook queries reach for, with the conventions above. NULL, which the outer
// joins pad with and empty aggregates give, is a default-constructed value.
// The rows of t1 without a partner in t2 on their common attributes; t1's schema.
Table antiJoin(const Table& t1, const Table& t2, bool l = true);
// The natural join, then t1's rows without a partner padded with NULL (in t1's order).
Table leftJoin(const Table& t1, const Table& t2, bool l = true);
// The natural join, then t2's rows without a partner padded with NULL (in t2's order).
Table rightJoin(const Table& t1, const Table& t2, bool l = true);
// The natural join, then the padded rows of leftJoin, then those of rightJoin.
Table fullJoin(const Table& t1, const Table& t2, bool l = true);
// One row per group of "g1, g2; agg(x) -> name, ..." in order of first occurrence.
Table group(const Table& t, std::string parameter, bool l = true);
// The rows ordered by "a, b desc, ...", stably; keeps t's name.
Table sort(const Table& t, std::string parameter, bool l = true);
// The attributes renamed all at once by "old -> new, ..." or "new <- old"; keeps t's name.
Table renameAttributes(const Table& t, std::string parameter, bool l = true);
// The attributes named by "a, b, ..." in the order listed, each at most once.
Table projectInOrder(const Table& t, std::string parameter, bool l = true);
// The full language's projection: `projection` when the names follow the table's order (the
// result, and its name, as that has always given), `projectInOrder` otherwise, whose errors name
// the attribute. An empty list is refused as `projection` refuses it.
Table projectAsListed(const Table& t, std::string parameter, bool l = true);

// The operators that read a parameter, given it already read (see condition.h, grouping.h,
// sorting.h, attributerename.h, projection.h); the forms above that take a text read it and
// call these. Each names its result with the parameter's text as written.
Table select(const Table& t, const ConditionTree& condition, bool l = true);
Table tetaJoin(const Table& t1, const Table& t2, const ConditionTree& condition, bool l = true);
Table group(const Table& t, const Grouping& grouping, bool l = true);
Table sort(const Table& t, const SortKeys& keys, bool l = true);
Table renameAttributes(const Table& t, const std::vector<AttributeRename>& renames, bool l = true);
Table projectAsListed(const Table& t, const ProjectionList& list, bool l = true);

// The joins with a condition, which pair rows as tetaJoin does and name their attributes as it
// does (every one qualified with its table's name); each names its result head(t1, t2).
// The theta join, then t1's rows without a partner padded with NULL (in t1's order).
Table thetaLeftJoin(const Table& t1, const Table& t2, const ConditionTree& condition);
// The theta join, then t2's rows without a partner padded with NULL (in t2's order).
Table thetaRightJoin(const Table& t1, const Table& t2, const ConditionTree& condition);
// The theta join, then the padded rows of thetaLeftJoin, then those of thetaRightJoin.
Table thetaFullJoin(const Table& t1, const Table& t2, const ConditionTree& condition);
// t1's rows that meet some row of t2 under the condition, in t1's order.
Table thetaSemiJoin(const Table& t1, const Table& t2, const ConditionTree& condition);
// t2's rows that meet some row of t1 under the condition, in t2's order (named as the theta
// join of t2 and t1 names them, which is t1 and t2's name for each).
Table thetaRightSemiJoin(const Table& t1, const Table& t2, const ConditionTree& condition);
// t1's rows that meet no row of t2 under the condition, in t1's order.
Table thetaAntiJoin(const Table& t1, const Table& t2, const ConditionTree& condition);

// Duplicate removal: each row once, at its first place. A set has no duplicates, so without
// bags it is t itself; the result keeps t's name.
Table distinct(const Table& t);
// The first `count` rows of t in its order (all of them when it has fewer); keeps t's name.
Table limit(const Table& t, std::size_t count);

}  // namespace relam

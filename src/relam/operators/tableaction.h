#pragma once

#include <list>
#include <string>

#include "relam/model/table.h"

// The relational operators. Each takes its tables by constant reference and returns a new
// table; the trailing flag only decides whether the result is named after the operator and its
// operands. Failures raise Exception with the class "TableAction".
namespace relam {

Table projection(const Table& t, std::string parameter, bool l = true);
Table pro(const Table& t, std::list<std::string>& names, bool l = true);
Table select(const Table& t, std::string parameter, bool l = true);
Table rename(const Table& t, std::string parameter, bool l = true);

Table product(const Table& t1, const Table& t2, bool l = true);
Table uni(const Table& t1, const Table& t2, bool l = true);
Table minus(const Table& t1, const Table& t2, bool l = true);
Table cut(const Table& t1, const Table& t2, bool l = true);

Table divide(const Table& t1, const Table& t2, bool l = true);

Table join(const Table& t1, const Table& t2, bool l = true);
Table tetaJoin(const Table& t1, const Table& t2, std::string param, bool l = true);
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

}  // namespace relam

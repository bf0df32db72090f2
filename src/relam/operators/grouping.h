#pragma once

#include <memory>
#include <string>
#include <vector>

#include "relam/operators/sourcetext.h"
#include "relam/operators/valueexpression.h"

namespace relam {

// One aggregate of a grouping: "count(*) -> n", "sum(price) -> total".
struct Aggregate {
    enum class Kind { CountRows, Count, Sum, Avg, Min, Max };
    Kind kind = Kind::Count;
    std::string argument;  // the attribute aggregated, as written; empty for count(*)
    // The value aggregated when the argument is a value expression ("price * qty"), not a
    // name; an argument that names an attribute as a whole is still that attribute.
    std::shared_ptr<const ValueExpression> value;
    bool distinct = false;  // count(distinct x): each value once
    std::string name;       // the name of the result's attribute
    std::string written;    // as the parameter writes it, "sum(price)", for reports
    Position at;            // of the aggregate's first character
};

// What a grouping parameter asks for: the grouping attributes, then the aggregates.
struct Grouping {
    std::vector<std::string> groupBy;
    std::vector<Position> groupByAt;  // where each grouping attribute is written
    std::vector<Aggregate> aggregates;
    std::string text;  // the parameter as written
};

// Reads "g1, g2; agg(x) -> name, ..." (either list may be empty, not both; blanks around names
// and punctuation are dropped; "→" may stand for "->"). The argument x may be a value
// expression ("sum(price * qty) -> total"), and count's may start with "distinct" (any letter
// case): "count(distinct city) -> cities" counts the values that are not NULL, each once. Raises
// Exception with the class "TableAction" naming what is wrong: a missing ";", an empty item, an
// aggregate not of the form agg(x) -> name, an unknown aggregate, "*" outside count, or an output
// name given twice.
Grouping readGrouping(const std::string& parameter);
// The same, `locator` telling where the parameter's characters stand.
Grouping readGrouping(const std::string& parameter, SourceLocator& locator);

}  // namespace relam

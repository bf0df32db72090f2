#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "relam/model/attributes.h"
#include "relam/model/table.h"
#include "relam/operators/parameterlist.h"
#include "relam/operators/valueexpression.h"

// The schema check of the projection, which the semi-join makes too.
namespace relam {

// The new schema pairs each name with the type of the first attribute of that name in `schema`
// (the empty type when there is none); it must hold at least one entry and be part of `schema`
// in the sense of Attributes::operator<=. Returns the position where each new entry matched in
// that check and stores the new schema in `wanted`; raises errors::projectionRefused()
// otherwise.
std::vector<int> projectedPositions(const Attributes& schema, const std::list<std::string>& names,
                                    std::vector<Attribute>& wanted);

// The names a projection lists, as read from its parameter; and its computed columns.
struct ProjectionList {
    std::string text;             // as written, with the blanks around each name dropped
    std::vector<NameItem> names;  // an item as written, "credits * 2 -> double" included
    // Per item: null for a name, or the value of a computed column "value -> name" (an arrow
    // "->" or "→"), whose name is in `outputs`.
    std::vector<std::shared_ptr<const ValueExpression>> values;
    std::vector<std::string> outputs;

    bool computes() const;
};

// Reads a projection's list: the items between its commas (not those inside parentheses or
// quotes), without the blanks around them; a list ending in "," adds no empty name at its
// end. An item with an arrow computes a column (see ValueExpression); a name at its right is
// required. `locator` tells where its characters stand. Raises errors::invalidExpression for a
// computed item that is no value expression or names nothing.
ProjectionList readProjectionList(std::string_view text, SourceLocator& locator);

// The projection of computed columns: per row of `t`, each item's value (an attribute's,
// or a computed one, NULL where it cannot be computed), duplicates dropped. An item written
// with an arrow that names an attribute of `t` as a whole is that attribute. The type of a
// computed column is "int" when its values are whole numbers, "real" when they are numbers,
// else "string"; an attribute keeps its type.
Table computeColumns(const Table& t, const ProjectionList& list, bool l);

}  // namespace relam

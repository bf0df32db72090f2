#pragma once

#include <list>
#include <string>
#include <vector>

#include "relam/model/attributes.h"
#include "relam/operators/parameterlist.h"

// The schema check of the projection, which the semi-join makes too.
namespace relam {

// The new schema pairs each name with the type of the first attribute of that name in `schema`
// (the empty type when there is none); it must hold at least one entry and be part of `schema`
// in the sense of Attributes::operator<=. Returns the position where each new entry matched in
// that check and stores the new schema in `wanted`; raises errors::projectionRefused()
// otherwise.
std::vector<int> projectedPositions(const Attributes& schema, const std::list<std::string>& names,
                                    std::vector<Attribute>& wanted);

// The names a projection lists, as read from its parameter.
struct ProjectionList {
    std::string text;  // as written, with the blanks around each name dropped
    std::vector<NameItem> names;
};

// Reads a projection's list: the names between its commas, without the blanks around them; a
// list ending in "," adds no empty name at its end. `locator` tells where its characters stand.
ProjectionList readProjectionList(std::string_view text, SourceLocator& locator);

}  // namespace relam

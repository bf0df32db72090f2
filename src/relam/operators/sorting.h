#pragma once

#include <string>
#include <vector>

#include "relam/operators/sourcetext.h"

namespace relam {

// One key of a sort: an attribute name and its direction.
struct SortKey {
    std::string name;
    bool descending = false;
    Position at;  // of the name
};

// The keys of a sort, as read from its parameter.
struct SortKeys {
    std::string text;  // as written
    std::vector<SortKey> keys;
};

// Reads "a, b desc, c asc, ...": names separated by ",", each perhaps followed by a blank and
// "asc" (the default) or "desc"; blanks around them are dropped. Raises Exception with the class
// "TableAction" for a text without keys or with an empty key.
std::vector<SortKey> readSortKeys(const std::string& parameter);
// The same, `locator` telling where the parameter's characters stand.
SortKeys readSortKeys(const std::string& parameter, SourceLocator& locator);

}  // namespace relam

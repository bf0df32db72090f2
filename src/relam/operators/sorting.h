#pragma once

#include <string>
#include <vector>

namespace relam {

// One key of a sort: an attribute name and its direction.
struct SortKey {
    std::string name;
    bool descending = false;
};

// Reads "a, b desc, c asc, ...": names separated by ",", each perhaps followed by a blank and
// "asc" (the default) or "desc"; blanks around them are dropped. Raises Exception with the class
// "TableAction" for a text without keys or with an empty key.
std::vector<SortKey> readSortKeys(const std::string& parameter);

}  // namespace relam

#pragma once

#include <string>
#include <vector>

namespace relam {

// One renaming of an attribute.
struct AttributeRename {
    std::string from;
    std::string to;
};

// Reads "old -> new, new <- old, ...", where "→" may stand for "->" and "←" for "<-"; blanks
// around names and arrows are dropped. Raises Exception with the class "TableAction" for a
// text without renamings, or an item that does not hold exactly one arrow between two names.
std::vector<AttributeRename> readAttributeRenames(const std::string& parameter);

// Whether a rename parameter renames attributes, because it holds one of the arrows, rather
// than giving the table a new name.
bool renamesAttributes(const std::string& parameter);

}  // namespace relam

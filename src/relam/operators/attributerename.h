#pragma once

#include <string>
#include <vector>

#include "relam/operators/sourcetext.h"

namespace relam {

// One renaming of an attribute.
struct AttributeRename {
    std::string from;
    std::string to;
    Position at;  // of the renaming's first character
};

// What a rename parameter asks for: a new name for the table, or new names for attributes.
struct Renaming {
    std::string text;  // as written: the table's new name when `attributes` is empty
    Position at;
    std::vector<AttributeRename> attributes;

    bool renamesAttributes() const { return !attributes.empty(); }
};

// Reads "old -> new, new <- old, ...", where "→" may stand for "->" and "←" for "<-"; blanks
// around names and arrows are dropped. Raises Exception with the class "TableAction" for a
// text without renamings, or an item that does not hold exactly one arrow between two names.
std::vector<AttributeRename> readAttributeRenames(const std::string& parameter);

// Whether a rename parameter renames attributes, because it holds one of the arrows, rather
// than giving the table a new name.
bool renamesAttributes(const std::string& parameter);

// Reads a rename parameter: attribute renamings when it holds an arrow (see
// readAttributeRenames), otherwise the table's new name. `locator` tells where its characters
// stand.
Renaming readRenaming(const std::string& parameter, SourceLocator& locator);

}  // namespace relam

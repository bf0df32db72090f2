#pragma once

#include <string>
#include <vector>

#include "relam/model/table.h"
#include "relam/operators/sourcetext.h"

namespace relam {

// One renaming of an attribute.
struct AttributeRename {
    std::string from;
    std::string to;
    Position at;  // of the renaming's first character
};

// What a rename parameter asks for: a new name for the table ("T"), new names for attributes
// ("a -> x"), or both, the attributes in order ("T(x, y)", radb's "T: x, y").
struct Renaming {
    std::string text;  // as written
    Position at;
    std::vector<AttributeRename> attributes;
    std::string relation;                 // the table's new name; empty for attribute arrows
    std::vector<std::string> positional;  // every attribute's new name, in order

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
// readAttributeRenames); "T(x, y)" or "T: x, y", the table's new name and every attribute's,
// in order; "T: *" or "T", the table's new name. Raises for a new table name holding "(", ")",
// "," or "/", which the textbooks' forms above mean, so that none of them names a table
// silently ("x/a", with no agreed direction, is shown both arrows). `locator` tells where its
// characters stand.
Renaming readRenaming(const std::string& parameter, SourceLocator& locator);

// The table named `relation`, its attributes named `names` in order; raises when there are not
// as many names as attributes, or a name is given twice.
Table renamePositionally(const Table& t, const std::string& relation,
                         const std::vector<std::string>& names);

}  // namespace relam

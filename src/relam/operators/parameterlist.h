#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "relam/model/nameindex.h"
#include "relam/operators/sourcetext.h"

// What the parameters of the operators here share: cutting a list into its items and finding
// the attributes the items name.
namespace relam {

// `text` without the blanks (spaces and tabs) at its ends.
std::string_view trimBlanks(std::string_view text);

// The items of a list separated by ",", each without the blanks around it, in order. A text of
// blanks only has no items; otherwise every comma separates two items, so "a,,b" and "a," hold
// an empty item, which the caller reports.
std::vector<std::string> listItems(std::string_view text);

// An item of a list and the offset in the list's text of its first byte (of where it would
// stand when it is empty).
struct ListItem {
    std::string text;
    std::size_t offset;
};
// listItems, each item with its offset. With `keepParenthesized`, a comma inside parentheses or
// a quoted text '...' separates nothing: the lists of computed values ("round(x, 2) -> r").
std::vector<ListItem> listItemsAt(std::string_view text, bool keepParenthesized = false);

// The names of a list, each with its position, as a projection reads them.
struct NameItem {
    std::string name;
    Position at;
};
std::vector<NameItem> readNameList(std::string_view text, SourceLocator& locator);

// The position of the first attribute named `name` in the schema of `names`; raises Exception
// with the class "TableAction", `signature` and "Unknown attribute: '<name>'!" when there is none,
// placed at `written`, where the program writes the name (when known).
int attributePosition(const NameIndex& names, const std::string& name, const char* signature,
                      Position written = Position());

}  // namespace relam

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "relam/model/nameindex.h"

// What the parameters of the operators here share: cutting a list into its items and finding
// the attributes the items name.
namespace relam {

// Whether `c` is a blank of the language: a space or a tab.
inline bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// `text` without the blanks (spaces and tabs) at its ends.
std::string_view trimBlanks(std::string_view text);

// The items of a list separated by ",", each without the blanks around it, in order. A text of
// blanks only has no items; otherwise every comma separates two items, so "a,,b" and "a," hold
// an empty item, which the caller reports.
std::vector<std::string> listItems(std::string_view text);

// The position of the first attribute named `name` in the schema of `names`; raises Exception
// with the class "TableAction", `signature` and "Unknown attribute: '<name>'!" when there is none.
int attributePosition(const NameIndex& names, const std::string& name, const char* signature);

}  // namespace relam

#pragma once

#include <string_view>

namespace relam {

// Whether `value` matches the LIKE pattern `pattern`: "%" stands for any run of characters,
// "_" for one character (UTF-8), every other character for itself; there is no escape
// character. Case counts, unless `ignoreCase`, which folds ASCII letters (ILIKE).
//
// The pieces between the "%"s are matched left to right, each at its leftmost place, which is
// enough for "%": no backtracking, so a pattern like '%a%a%a%b' costs at most the length of
// the value times that of the pattern.
bool likeMatches(std::string_view value, std::string_view pattern, bool ignoreCase);

}  // namespace relam

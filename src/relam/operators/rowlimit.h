#pragma once

#include <cstddef>
#include <string>

namespace relam {

// The parameter of limit: how many rows to keep, as written.
struct RowLimit {
    std::string text;
    std::size_t count = 0;
};

// Reads a whole number of rows, 0 or more, in decimal digits with blanks around; a number past
// what memory could hold reads as the largest count, which keeps every row. Raises
// errors::invalidRowLimit for anything else: a sign, a fraction, an empty text.
RowLimit readRowLimit(const std::string& text);

}  // namespace relam

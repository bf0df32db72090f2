#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "relam/operators/valueexpression.h"

namespace relam {

// The warnings of computed values that came out NULL (an operand that is not a number, a
// division by zero), gathered while a ValueWarnings lives: the workbench forms show them on
// standard error after a program, the file form never gathers them. One warning of each kind
// per gathering, naming the first expression and value that met it, so that a million rows
// make one line.
class ValueWarnings {
  public:
    ValueWarnings();
    ~ValueWarnings();
    ValueWarnings(const ValueWarnings&) = delete;
    ValueWarnings& operator=(const ValueWarnings&) = delete;

    // The warnings gathered so far, each a line of text, first met first; then none.
    std::vector<std::string> take();

  private:
    friend void noteValueTrouble(ValueTrouble, std::string_view, std::string_view);
    std::vector<std::string> lines;
    bool seen[3] = {false, false, false};
    ValueWarnings* outer;
};

// Notes that `expression` met `trouble` on `value` (empty for a division by zero); nothing
// when no ValueWarnings gathers.
void noteValueTrouble(ValueTrouble trouble, std::string_view expression, std::string_view value);

}  // namespace relam

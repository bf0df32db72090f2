#pragma once

#include "exception.h"
#include "relam/model/attributes.h"

namespace relam {

// The report of operands whose schemas do not agree, for the operator `keyword` whose
// signature is `function`: the file form's text, and for a person both schemas and the change
// of the right operand that would make them agree, when a renaming (same width and types) or a
// projection (same attributes in another order) would.
Exception schemaMismatchOf(const char* function, const char* keyword, const Attributes& left,
                           const Attributes& right);

}  // namespace relam

#pragma once

#include <functional>

#include "relam/model/attributes.h"
#include "relam/model/table.h"

namespace relam {

// Told of an attribute of the right operand relabelled to match the left's.
using LabelChange = std::function<void(const Attribute& left, const Attribute& right)>;

// The right operand of an operator that matches attributes by name (the natural join and its
// kin, division, the set operators) made to match the left by name alone: each attribute of
// `right` whose name the left operand has under another type label takes the label of the
// left's first attribute of that name, and `changed` is told of it, in `right`'s order. The
// rows are shared; `right` itself is returned when no label differs.
Table withLeftLabels(const Attributes& left, const Table& right, const LabelChange& changed);

}  // namespace relam

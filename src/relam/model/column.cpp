/*
 * Gives bounds-checked access to values, raising an error for any position outside 0 to getSize()
 * - 1.
 */
#include "relam/model/column.h"

#include "errors.h"

namespace relam {

Data Column::operator[](int i) const {
    if (i < 0 || i >= getSize()) {
        throw errors::columnPositionOutOfRange();
    }
    return fields[static_cast<std::size_t>(i)];
}

}  // namespace relam

#include "relam/model/column.h"

namespace relam {

Data Column::operator[](int i) const {
    if (i < 0 || i >= getSize()) {
        throw positionError();
    }
    return fields[static_cast<std::size_t>(i)];
}

Exception Column::positionError() {
    return Exception("Column", "Data& operator[](int)", "No element found at requested position.");
}

}  // namespace relam

/*
 * Gives Row bounds-checked access, concatenation and printing over its vector of Data values.
 */
#include "relam/model/row.h"

#include "errors.h"

namespace relam {

Data Row::getElementAt(int i) const {
    // Both ends are checked before the size_t cast, since a negative i would turn into a huge
    // index.
    if (i < 0 || i >= getSize()) {
        throw errors::rowPositionOutOfRange();
    }
    return fields[static_cast<std::size_t>(i)];
}

Row Row::operator+(const Row& r) const {
    std::vector<Data> joined;
    // Reserving both sizes first lets the joined vector allocate once.
    joined.reserve(fields.size() + r.fields.size());
    joined.insert(joined.end(), fields.begin(), fields.end());
    joined.insert(joined.end(), r.fields.begin(), r.fields.end());
    return Row(std::move(joined));
}

std::ostream& operator<<(std::ostream& o, const Row& r) {
    for (std::size_t i = 0; i < r.fields.size(); ++i) {
        if (i > 0) o << ", ";
        o << r.fields[i];
    }
    return o;
}

}  // namespace relam

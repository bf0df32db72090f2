#pragma once

#include <string>
#include <vector>

#include "exception.h"
#include "relam/model/data.h"

namespace relam {

// The values of one attribute for all rows of a table, in row order.
class Column {
  public:
    explicit Column(std::string name) : name(std::move(name)) {}

    void pushBack(const Data& d) { fields.push_back(d); }
    int getSize() const { return static_cast<int>(fields.size()); }

    // A copy of the value at position i; raises "No element found at requested position." for
    // a position outside the column.
    Data operator[](int i) const;

    // The error for a position outside a column; tables raise it too for a bad row position.
    static Exception positionError();

  private:
    std::string name;
    std::vector<Data> fields;
};

}  // namespace relam

#pragma once

#include <string>
#include <vector>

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

  private:
    std::string name;
    std::vector<Data> fields;
};

}  // namespace relam

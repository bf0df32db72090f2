#pragma once

#include <ostream>
#include <vector>

#include "relam/model/data.h"

namespace relam {

// One record: its values in schema order. Positions count from 0.
class Row {
  public:
    Row() = default;
    explicit Row(std::vector<Data> values) : fields(std::move(values)) {}

    void pushBack(const Data& d) { fields.push_back(d); }
    int getSize() const { return static_cast<int>(fields.size()); }

    // A copy of the value at position i; raises "No element found at requested position." for
    // a position outside the row.
    Data getElementAt(int i) const;

    // This row's values followed by those of r.
    Row operator+(const Row& r) const;
    bool operator==(const Row& r) const { return fields == r.fields; }
    bool operator!=(const Row& r) const { return !(*this == r); }

    // The values without a copy, for code that walks many rows.
    const std::vector<Data>& values() const { return fields; }

    // Values separated by ", ".
    friend std::ostream& operator<<(std::ostream& o, const Row& r);

  private:
    std::vector<Data> fields;
};

}  // namespace relam

#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

namespace relam {

// One cell value: text, boolean, integer, real, or NULL (no kind flag set).
//
// Invariants: at most one kind flag is set, and every value field that the kind does not use
// holds its neutral value (empty, false, 0, 0.0). So two values are equal exactly when they are
// of the same kind with equal values of that kind; a NaN real equals nothing, not even itself.
class Data {
  public:
    Data();
    explicit Data(std::string s);

    bool operator==(const Data& d) const;
    bool operator!=(const Data& d) const { return !(*this == d); }

    // A hash consistent with operator==.
    std::size_t hash() const;

    // The text of a text value; the empty text for every other kind.
    const std::string& textValue() const { return s_val; }
    bool isText() const { return s_type; }

    friend std::ostream& operator<<(std::ostream& o, const Data& d);

  private:
    // Ordered for size rather than by kind: tables hold millions of these.
    std::string s_val;
    std::int32_t i_val;
    float f_val;
    bool s_type;
    bool b_type;
    bool i_type;
    bool f_type;
    bool b_val;
};

}  // namespace relam

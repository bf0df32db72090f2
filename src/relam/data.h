#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "relam/textarena.h"

namespace relam {

// One cell value: text, boolean, integer, real, or NULL (no kind flag set).
//
// Invariants: at most one kind flag is set, and every value field that the kind does not use
// holds its neutral value (empty, false, 0, 0.0). So two values are equal exactly when they are
// of the same kind with equal values of that kind; a NaN real equals nothing, not even itself.
// The text lives in the TextArena and its hash is kept beside it, so that a value is small,
// cheap to copy, and compares unequal texts mostly without reading them.
class Data {
  public:
    Data();
    explicit Data(std::string s) : Data(fromText(s)) {}
    // A text value made straight from a piece of a larger text.
    static Data fromText(std::string_view s);

    Data(const Data& d)
        : s_ptr(d.s_ptr),
          s_len(d.s_len),
          s_hash(d.s_hash),
          i_val(d.i_val),
          f_val(d.f_val),
          s_type(d.s_type),
          b_type(d.b_type),
          i_type(d.i_type),
          f_type(d.f_type),
          b_val(d.b_val) {
        TextArena::valueCreated();
    }
    Data& operator=(const Data& d) = default;
    ~Data() { TextArena::valueDestroyed(); }

    bool operator==(const Data& d) const {
        return s_len == d.s_len && s_hash == d.s_hash && s_type == d.s_type && b_type == d.b_type &&
               i_type == d.i_type && f_type == d.f_type && b_val == d.b_val && i_val == d.i_val &&
               f_val == d.f_val && (s_ptr == d.s_ptr || std::memcmp(s_ptr, d.s_ptr, s_len) == 0);
    }
    bool operator!=(const Data& d) const { return !(*this == d); }

    // A hash consistent with operator==.
    std::size_t hash() const;

    // The text of a text value; the empty text for every other kind. Valid while the value
    // exists.
    std::string_view textValue() const { return std::string_view(s_ptr, s_len); }
    bool isText() const { return s_type; }
    // Appends the rendering of the value to `out`.
    void appendTo(std::string& out) const;

    friend std::ostream& operator<<(std::ostream& o, const Data& d);

  private:
    // Ordered for size rather than by kind: tables hold millions of these.
    const char* s_ptr;  // the text's bytes in the arena; null for the empty text
    std::uint32_t s_len;
    std::uint32_t s_hash;  // the hash of the text
    std::int32_t i_val;
    float f_val;
    bool s_type : 1;
    bool b_type : 1;
    bool i_type : 1;
    bool f_type : 1;
    bool b_val : 1;
};

}  // namespace relam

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
// Invariants: at most one kind flag is set, and the value fields of the kinds a value is not
// of hold their neutral values (empty, false, 0, 0.0). So two values are equal exactly when they
// are of the same kind with equal values of that kind; a NaN real equals nothing, not even
// itself. The text lives in the TextArena with its length and hash kept here, so that a value is
// small, cheap to copy, and compares unequal texts mostly without reading them.
class Data {
  public:
    Data() : s_ptr(nullptr), fields{NumberFields{0, 0.0f}}, flags(0) { TextArena::valueCreated(); }
    explicit Data(std::string s) : Data(fromText(s)) {}
    // A text value made straight from a piece of a larger text.
    static Data fromText(std::string_view s);

    Data(const Data& d) : s_ptr(d.s_ptr), fields(d.fields), flags(d.flags) {
        TextArena::valueCreated();
    }
    Data& operator=(const Data& d) = default;
    ~Data() { TextArena::valueDestroyed(); }

    bool operator==(const Data& d) const {
        if (flags != d.flags) return false;
        if (flags & s_type) {
            return fields.text.s_len == d.fields.text.s_len &&
                   fields.text.s_hash == d.fields.text.s_hash &&
                   (s_ptr == d.s_ptr || std::memcmp(s_ptr, d.s_ptr, fields.text.s_len) == 0);
        }
        return fields.number.i_val == d.fields.number.i_val &&
               fields.number.f_val == d.fields.number.f_val;
    }
    bool operator!=(const Data& d) const { return !(*this == d); }

    // A hash consistent with operator==.
    std::size_t hash() const;

    // The text of a text value; the empty text for every other kind. Valid while the value
    // exists.
    std::string_view textValue() const {
        return isText() ? std::string_view(s_ptr, fields.text.s_len) : std::string_view();
    }
    bool isText() const { return (flags & s_type) != 0; }
    // Appends the rendering of the value to `out`.
    void appendTo(std::string& out) const;

    friend std::ostream& operator<<(std::ostream& o, const Data& d);

  private:
    // The kind flags and the boolean value, as bits of `flags`.
    enum Flag : std::uint8_t { s_type = 1, b_type = 2, i_type = 4, f_type = 8, b_val = 16 };

    // Laid out for size, since tables hold millions of values: a text keeps its length and hash
    // where the numbers of the other kinds are, which a text never uses (they are neutral).
    struct TextFields {
        std::uint32_t s_len;
        std::uint32_t s_hash;
    };
    struct NumberFields {
        std::int32_t i_val;
        float f_val;
    };

    const char* s_ptr;  // the text's bytes in the arena; null for the empty text and non-texts
    union {
        NumberFields number;  // every kind but text
        TextFields text;      // a text
    } fields;
    std::uint8_t flags;
};

}  // namespace relam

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
// itself.
//
// Laid out for size, since tables hold millions of values: 16 bytes. A text of up to
// kInlineText bytes is held in the value itself (zero-padded, so that equal short texts are
// equal bytes); a longer one lives in the TextArena, with its hash kept here so that unequal
// long texts compare mostly without reading them. Copying a value allocates nothing.
class Data {
  public:
    Data() : head{}, s_len(0), tag(0) { TextArena::valueCreated(); }
    explicit Data(std::string s) : Data(fromText(s)) {}
    // A text value made straight from a piece of a larger text.
    static Data fromText(std::string_view s);

    Data(const Data& d) : head(d.head), s_len(d.s_len), tag(d.tag) { TextArena::valueCreated(); }
    Data& operator=(const Data& d) = default;
    ~Data() { TextArena::valueDestroyed(); }

    bool operator==(const Data& d) const {
        if (tag != d.tag || s_len != d.s_len) return false;
        if (tag & s_type) {
            if (s_len <= kInlineText)
                return std::memcmp(head.s_inline, d.head.s_inline, kInlineText) == 0;
            return head.s_ptr == d.head.s_ptr || std::memcmp(head.s_ptr, d.head.s_ptr, s_len) == 0;
        }
        return head.number.i_val == d.head.number.i_val && head.number.f_val == d.head.number.f_val;
    }
    bool operator!=(const Data& d) const { return !(*this == d); }

    // A hash consistent with operator==.
    std::size_t hash() const;

    // The text of a text value; the empty text for every other kind. Valid while this value
    // exists: a short text is held in the value itself.
    std::string_view textValue() const {
        if (!isText()) return std::string_view();
        return std::string_view(s_len <= kInlineText ? head.s_inline : head.s_ptr, s_len);
    }
    bool isText() const { return (tag & s_type) != 0; }
    // Appends the rendering of the value to `out`.
    void appendTo(std::string& out) const {
        // Result files are nearly all text values; they take the short way.
        if (isText()) {
            out.append(s_len <= kInlineText ? head.s_inline : head.s_ptr, s_len);
        } else {
            appendOtherTo(out);
        }
    }

    friend std::ostream& operator<<(std::ostream& o, const Data& d);

  private:
    // appendTo() for a value that is not a text.
    void appendOtherTo(std::string& out) const;

    // The kind flags and the boolean value, as bits of the low byte of `tag`.
    enum Flag : std::uint8_t { s_type = 1, b_type = 2, i_type = 4, f_type = 8, b_val = 16 };
    static constexpr std::uint32_t kInlineText = 8;

    struct NumberFields {
        std::int32_t i_val;
        float f_val;
    };

    union Head {
        NumberFields number;         // every kind but text
        char s_inline[kInlineText];  // a text of up to kInlineText bytes
        const char* s_ptr;           // a longer text's bytes, in the arena
    } head;
    std::uint32_t s_len;  // a text's length; 0 for the other kinds
    // The kind flags in the low byte; above them, for a text held in the arena, 24 bits of
    // its hash.
    std::uint32_t tag;
};

}  // namespace relam

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "relam/model/textarena.h"

namespace relam {

// One cell value: text, boolean, integer, real, or NULL (no kind flag set).
//
// Invariants: at most one kind flag is set, and the value fields of the kinds a value is not
// of hold their neutral values (empty, false, 0, 0.0). So two values are equal exactly when they
// are of the same kind with equal values of that kind; a NaN real equals nothing, not even
// itself.
//
// Laid out for size, since tables hold millions of values: 12 bytes, 4-aligned. A text of up
// to kInlineText bytes is held in the value itself (zero-padded, so that equal short texts are
// equal bytes); a longer one lives in the TextArena and the value holds where. Copying a value
// allocates nothing.
class Data {
  public:
    Data() : head{}, tag(0) { TextArena::valueCreated(); }
    explicit Data(std::string s) : Data(fromText(s)) {}
    // A text value made straight from a piece of a larger text.
    static Data fromText(std::string_view s) {
        Data d;
        d.assignText(s);
        return d;
    }
    // Makes this value the text `s`, as fromText(s) would, in place: the way a reader fills
    // the values of row after row.
    void assignText(std::string_view s) {
        if (s.size() > kInlineText) return assignStoredText(s);
        std::uint64_t word = shortTextWord(s.data(), s.size());
        std::memcpy(head.s_inline, &word, sizeof word);
        tag = s_type | static_cast<std::uint32_t>(s.size()) << kLengthShift;
    }

    Data(const Data& d) : head(d.head), tag(d.tag) { TextArena::valueCreated(); }
    Data& operator=(const Data& d) = default;
    ~Data() { TextArena::valueDestroyed(); }

    bool operator==(const Data& d) const {
        // The tags hold the kind and a text's length.
        if (tag != d.tag) return false;
        if (tag & s_type) {
            if (!isStored()) return std::memcmp(head.s_inline, d.head.s_inline, kInlineText) == 0;
            const char* mine = storedText();
            const char* theirs = d.storedText();
            if (mine == theirs) return true;
            std::size_t length = storedLength(mine);
            return length == d.storedLength(theirs) && std::memcmp(mine, theirs, length) == 0;
        }
        return head.number.i_val == d.head.number.i_val && head.number.f_val == d.head.number.f_val;
    }
    bool operator!=(const Data& d) const { return !(*this == d); }

    // A keyed hash (see keyedhash.h) consistent with operator==.
    std::size_t hash() const;

    // What a keyed hash takes of a value: `word` holds the bytes of a short text, the keyed
    // hash of a longer one, or a number's bits; `code`, the kind and a short text's length.
    // Equal values give equal inputs, and unequal ones unequal inputs, but for two long texts
    // whose keyed hashes collide, which takes knowing the key. So a keyed hash of the inputs of
    // a row's values tells rows apart as well as a keyed hash of the values themselves.
    struct HashInput {
        std::uint64_t word;
        std::uint8_t code;
    };
    HashInput hashInput() const {
        // Rows are nearly all short texts; they take the short way.
        std::uint32_t length = tag >> kLengthShift;
        if ((tag & s_type) && length <= kInlineText) {
            std::uint64_t word;
            std::memcpy(&word, head.s_inline, sizeof word);
            return HashInput{word, static_cast<std::uint8_t>(1 + length)};
        }
        return otherHashInput();
    }

    // The text of a text value; the empty text for every other kind. Valid while this value
    // exists: a short text is held in the value itself.
    std::string_view textValue() const {
        if (!isText()) return std::string_view();
        if (!isStored()) return std::string_view(head.s_inline, tag >> kLengthShift);
        const char* text = storedText();
        return std::string_view(text, storedLength(text));
    }
    bool isText() const { return (tag & s_type) != 0; }
    // A text held in the value itself (at most kInlineText bytes), the kind nearly every value
    // of a result file is.
    bool isShortText() const { return (tag & s_type) && !isStored(); }
    // Writes the bytes of a short text at `out`, which must have room for kInlineTextBytes, and
    // returns its length: the bytes after it are filler for the caller to write over.
    std::size_t writeShortText(char* out) const {
        std::memcpy(out, head.s_inline, kInlineText);
        return tag >> kLengthShift;
    }
    static constexpr std::size_t kInlineTextBytes = 8;
    // Appends the rendering of the value to `out`.
    void appendTo(std::string& out) const {
        // Result files are nearly all text values; they take the short way.
        if (isText()) {
            std::string_view text = textValue();
            out.append(text.data(), text.size());
        } else {
            appendOtherTo(out);
        }
    }

    friend std::ostream& operator<<(std::ostream& o, const Data& d);

  private:
    // appendTo() for a value that is not a text.
    void appendOtherTo(std::string& out) const;
    // assignText() for a text too long to be held in the value.
    void assignStoredText(std::string_view s);
    // The `length` (at most kInlineText) bytes at `bytes` as the inline bytes of a value hold
    // them, zero-padded; reads no byte outside them, and calls no library function, which would
    // cost more than the copy of a few bytes.
    static std::uint64_t shortTextWord(const char* bytes, std::size_t length) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        if (length >= 4) {
            // Two overlapping words: the first four bytes and the last four.
            std::uint32_t low;
            std::uint32_t high;
            std::memcpy(&low, bytes, 4);
            std::memcpy(&high, bytes + length - 4, 4);
            return low | static_cast<std::uint64_t>(high) << (8 * (length - 4));
        }
        if (length == 0) return 0;
        // The first, middle and last bytes cover lengths 1 to 3.
        auto byte = [bytes](std::size_t at) {
            return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at])) << (8 * at);
        };
        return byte(0) | byte(length / 2) | byte(length - 1);
#else
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, length);
        return word;
#endif
    }
    // hashInput() for a value that is not a short text.
    HashInput otherHashInput() const;

    // The kind flags and the boolean value, as bits of the low byte of `tag`.
    enum Flag : std::uint8_t { s_type = 1, b_type = 2, i_type = 4, f_type = 8, b_val = 16 };
    static constexpr std::uint32_t kInlineText = kInlineTextBytes;
    // Above the flags, `tag` holds a text's length; a text too long for those 24 bits holds
    // kLongText there, and its length is kept in the arena just before its bytes.
    static constexpr unsigned kLengthShift = 8;
    static constexpr std::uint32_t kLongText = 0xFFFFFFu;

    bool isStored() const {
        return (tag >> kLengthShift) > kInlineText;
    }
    const char* storedText() const {
        const char* text;
        std::memcpy(&text, head.s_inline, sizeof text);
        return text;
    }
    // The length of a stored text whose bytes start at `text`.
    std::size_t storedLength(const char* text) const {
        std::uint32_t length = tag >> kLengthShift;
        if (length != kLongText) return length;
        std::uint64_t kept;
        std::memcpy(&kept, text - sizeof kept, sizeof kept);
        return static_cast<std::size_t>(kept);
    }

    struct NumberFields {
        std::int32_t i_val;
        float f_val;
    };

    // No pointer member, so that a value needs only 4-byte alignment: a stored text's address
    // is copied into the bytes of s_inline.
    union Head {
        NumberFields number;         // every kind but text
        char s_inline[kInlineText];  // a text of up to kInlineText bytes, or a stored one's address
    } head;
    // The kind flags in the low byte; above them, for a text, its length (see kLongText); 0 for
    // the other kinds.
    std::uint32_t tag;
    static_assert(sizeof(const char*) <= kInlineText, "a stored text's address fits in s_inline");
};

}  // namespace relam

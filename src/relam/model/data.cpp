#include "relam/model/data.h"

#include <limits>
#include <sstream>
#include <stdexcept>

#include "relam/model/keyedhash.h"
#include "relam/model/rowhash.h"

namespace relam {

void Data::assignStoredText(std::string_view s) {
    if (s.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("A value is longer than 4 GiB!");
    }
    const char* text;
    std::uint32_t length;
    if (s.size() < kLongText) {
        text = TextArena::store(s);
        length = static_cast<std::uint32_t>(s.size());
    } else {
        // The length goes to the arena, in front of the bytes.
        std::uint64_t kept = s.size();
        std::string stored(sizeof kept, '\0');
        std::memcpy(&stored[0], &kept, sizeof kept);
        stored.append(s.data(), s.size());
        text = TextArena::store(stored) + sizeof kept;
        length = kLongText;
    }
    std::memcpy(head.s_inline, &text, sizeof text);
    tag = s_type | length << kLengthShift;
}

std::size_t Data::hash() const {
    return static_cast<std::size_t>(hashRow(this, 1));
}

Data::HashInput Data::otherHashInput() const {
    // Codes 1 to kInlineText + 1 are the short texts, by length.
    if (tag & s_type) return HashInput{hashText(textValue()), kInlineText + 2};
    // +0.0 and -0.0 compare equal, so they must hash alike.
    float f = head.number.f_val == 0.0f ? 0.0f : head.number.f_val;
    std::uint32_t fbits;
    std::memcpy(&fbits, &f, sizeof fbits);
    std::uint64_t word =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(head.number.i_val)) << 32) | fbits;
    // The kind flags and the boolean value; a text's length is 0 for the other kinds.
    return HashInput{word, static_cast<std::uint8_t>(kInlineText + 3 + tag)};
}

void Data::appendOtherTo(std::string& out) const {
    std::ostringstream text;
    text << *this;
    out += text.str();
}

std::ostream& operator<<(std::ostream& o, const Data& d) {
    if (d.tag & Data::s_type) {
        std::string_view text = d.textValue();
        o.write(text.data(), static_cast<std::streamsize>(text.size()));
    } else if (d.tag & Data::b_type) {
        o << ((d.tag & Data::b_val) ? "TRUE" : "FALSE");
    } else if (d.tag & Data::i_type) {
        o << d.head.number.i_val;
    } else if (d.tag & Data::f_type) {
        o << d.head.number.f_val;
    } else {
        o << "NULL";
    }
    return o;
}

}  // namespace relam

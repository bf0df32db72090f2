/*
 * Implements Data's text construction, hashing and printing. Text is stored through TextArena with
 * its length and a 32-bit hash cached at creation, so hashing text costs nothing later. Numbers
 * hash from their integer and float fields together with their flags.
 */
#include "relam/data.h"

#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace relam {

namespace {

// Mixes std::hash's output and folds it to 32 bits to fit the cached field.
std::uint32_t hashText(std::string_view text) {
    std::uint64_t h = std::hash<std::string_view>()(text);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

}  // namespace

Data Data::fromText(std::string_view s) {
    // The length is kept as a 32-bit field, so longer text is refused.
    if (s.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("A value is longer than 4 GiB!");
    }
    Data d;
    d.s_ptr = TextArena::store(s);
    d.fields.text = TextFields{static_cast<std::uint32_t>(s.size()), hashText(s)};
    d.flags = s_type;
    return d;
}

std::size_t Data::hash() const {
    if (flags & s_type) return fields.text.s_hash;
    // +0.0 and -0.0 compare equal, so they must hash alike.
    float f = fields.number.f_val == 0.0f ? 0.0f : fields.number.f_val;
    std::uint32_t fbits;
    std::memcpy(&fbits, &f, sizeof fbits);
    // Combines the low 32 bits of i_val with the float's bits. Mixing in the flags lets equal bits
    // under different flags hash apart.
    std::uint64_t h =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(fields.number.i_val)) << 32) ^ fbits;
    h ^= (flags + 1) * 0x9e3779b97f4a7c15ULL;
    h ^= h >> 29;
    return static_cast<std::size_t>(h);
}

// Non-text values go through operator<<, so booleans read TRUE or FALSE and a value with no type
// flag reads NULL.
void Data::appendTo(std::string& out) const {
    if (flags & s_type) {
        out.append(s_ptr, fields.text.s_len);
    } else {
        std::ostringstream text;
        text << *this;
        out += text.str();
    }
}

std::ostream& operator<<(std::ostream& o, const Data& d) {
    if (d.flags & Data::s_type) {
        o.write(d.s_ptr, static_cast<std::streamsize>(d.fields.text.s_len));
    } else if (d.flags & Data::b_type) {
        o << ((d.flags & Data::b_val) ? "TRUE" : "FALSE");
    } else if (d.flags & Data::i_type) {
        o << d.fields.number.i_val;
    } else if (d.flags & Data::f_type) {
        o << d.fields.number.f_val;
    } else {
        o << "NULL";
    }
    return o;
}

}  // namespace relam

#include "relam/data.h"

#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace relam {

namespace {

std::uint32_t hashText(std::string_view text) {
    std::uint64_t h = std::hash<std::string_view>()(text);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

}  // namespace

Data::Data()
    : s_ptr(nullptr),
      s_len(0),
      s_hash(hashText("")),
      i_val(0),
      f_val(0.0f),
      s_type(false),
      b_type(false),
      i_type(false),
      f_type(false),
      b_val(false) {
    TextArena::valueCreated();
}

Data Data::fromText(std::string_view s) {
    if (s.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("A value is longer than 4 GiB!");
    }
    Data d;
    d.s_ptr = TextArena::store(s);
    d.s_len = static_cast<std::uint32_t>(s.size());
    d.s_hash = hashText(s);
    d.s_type = true;
    return d;
}

std::size_t Data::hash() const {
    std::uint64_t kind = (s_type ? 1u : 0u) | (b_type ? 2u : 0u) | (i_type ? 4u : 0u) |
                         (f_type ? 8u : 0u) | (b_val ? 16u : 0u);
    std::uint64_t h = s_hash;
    if (kind == 1) return static_cast<std::size_t>(h);  // the usual case: a text
    // +0.0 and -0.0 compare equal, so they must hash alike.
    float f = f_val == 0.0f ? 0.0f : f_val;
    std::uint32_t fbits;
    std::memcpy(&fbits, &f, sizeof fbits);
    std::uint64_t extra =
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(i_val)) << 32) ^ fbits;
    h ^= kind * 0x9e3779b97f4a7c15ULL;
    h ^= extra + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
}

void Data::appendTo(std::string& out) const {
    if (s_type) {
        out.append(s_ptr, s_len);
    } else {
        std::ostringstream text;
        text << *this;
        out += text.str();
    }
}

std::ostream& operator<<(std::ostream& o, const Data& d) {
    if (d.s_type) {
        o.write(d.s_ptr, static_cast<std::streamsize>(d.s_len));
    } else if (d.b_type) {
        o << (d.b_val ? "TRUE" : "FALSE");
    } else if (d.i_type) {
        o << d.i_val;
    } else if (d.f_type) {
        o << d.f_val;
    } else {
        o << "NULL";
    }
    return o;
}

}  // namespace relam

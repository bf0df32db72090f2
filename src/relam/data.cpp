#include "relam/data.h"

#include <cstring>
#include <functional>
#include <utility>

namespace relam {

Data::Data()
    : i_val(0),
      f_val(0.0f),
      s_type(false),
      b_type(false),
      i_type(false),
      f_type(false),
      b_val(false) {}

Data::Data(std::string s)
    : s_val(std::move(s)),
      i_val(0),
      f_val(0.0f),
      s_type(true),
      b_type(false),
      i_type(false),
      f_type(false),
      b_val(false) {}

bool Data::operator==(const Data& d) const {
    return s_type == d.s_type && b_type == d.b_type && i_type == d.i_type && f_type == d.f_type &&
           s_val == d.s_val && b_val == d.b_val && i_val == d.i_val && f_val == d.f_val;
}

std::size_t Data::hash() const {
    std::size_t kind = (s_type ? 1u : 0u) | (b_type ? 2u : 0u) | (i_type ? 4u : 0u) |
                       (f_type ? 8u : 0u) | (b_val ? 16u : 0u);
    std::size_t h = std::hash<std::string>()(s_val);
    // +0.0 and -0.0 compare equal, so they must hash alike.
    float f = f_val == 0.0f ? 0.0f : f_val;
    std::uint32_t fbits;
    std::memcpy(&fbits, &f, sizeof fbits);
    std::size_t extra = (static_cast<std::size_t>(static_cast<std::uint32_t>(i_val)) << 32) ^ fbits;
    h ^= kind * 0x9e3779b97f4a7c15ULL;
    h ^= extra + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

}  // namespace relam

namespace relam {

std::ostream& operator<<(std::ostream& o, const Data& d) {
    if (d.s_type) {
        o << d.s_val;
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

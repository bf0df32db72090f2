#pragma once

#include <cstdint>

namespace relam {

// Spreads every bit of a 64-bit hash over all others (the finaliser of MurmurHash3), so that
// the low bits that open addressing uses as a home slot depend on the whole value.
inline std::uint64_t mixHash(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

}  // namespace relam

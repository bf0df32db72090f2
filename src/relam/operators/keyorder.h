#pragma once

#include <cstdint>
#include <vector>

namespace relam {

// The positions 0, 1, ..., count - 1 ordered by their keys: position i's key is columns[0][i],
// columns[1][i], ..., compared as unsigned numbers, the first column first. Positions whose keys
// are equal keep their order, so the order is a stable sort's. Every column holds `count` keys;
// they are taken, and freed as soon as they have been read.
//
// A radix sort: the columns are first packed into as few 64-bit words as their ranges allow,
// and only the bytes that vary among the words are sorted on, so that the cost follows the
// bits that tell the keys apart rather than the width of the key.
std::vector<std::uint32_t> orderByKeys(std::vector<std::vector<std::uint64_t>> columns,
                                       std::uint32_t count);

}  // namespace relam

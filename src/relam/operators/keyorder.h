#pragma once

#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "relam/model/largeblocks.h"

namespace relam {

// The allocator of the key buffers of a sort: large blocks (see largeblocks.h), reused once
// freed instead of faulted in again; and elements that resize() leaves uninitialized, since
// every buffer is written whole before it is read.
template <typename T>
class KeyBufferAllocator : public LargeBlockAllocator<T> {
  public:
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = KeyBufferAllocator<U>;
    };

    KeyBufferAllocator() = default;
    template <typename U>
    KeyBufferAllocator(const KeyBufferAllocator<U>&) {}

    template <typename U>
    void construct(U* at) {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Arguments>
    void construct(U* at, Arguments&&... arguments) {
        ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
    }
};

template <typename T>
using KeyBuffer = std::vector<T, KeyBufferAllocator<T>>;

// The positions 0, 1, ..., count - 1 ordered by their keys: position i's key is columns[0][i],
// columns[1][i], ..., compared as unsigned numbers, the first column first. Positions whose keys
// are equal keep their order, so the order is a stable sort's. Every column holds `count` keys;
// they are taken, and freed as soon as they have been read.
//
// A radix sort: the columns are first packed into as few 64-bit words as their ranges allow,
// and only the bytes that vary among the words are sorted on, so that the cost follows the
// bits that tell the keys apart rather than the width of the key.
KeyBuffer<std::uint32_t> orderByKeys(std::vector<KeyBuffer<std::uint64_t>> columns,
                                     std::uint32_t count);

}  // namespace relam

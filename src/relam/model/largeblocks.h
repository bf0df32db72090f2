#pragma once

#include <cstddef>

// Memory for the large blocks relam owns (row chunks, index arrays, text blocks). A run fills
// hundreds of megabytes quickly, and on a virtual machine every first touch of an ordinary
// 4 KiB page is an expensive fault. So blocks of 128 KiB and more are carved one after another
// from large mappings that start on a huge page (2 MiB) and are marked for transparent huge
// pages, which the kernel fills 2 MiB at a time where it offers them; a freed block is kept
// for the next one rather than given back and faulted in again, until no block is in use. A
// system without transparent huge pages gets the same mappings of ordinary pages, and smaller
// blocks come from the C++ allocator. Not thread-safe: the whole system runs on one thread.
namespace relam {

// At least `bytes` bytes, suitably aligned for any type; raises std::bad_alloc when the system
// has no memory for them.
void* allocateLargeBlock(std::size_t bytes);
// Returns a block that allocateLargeBlock(bytes) gave, with the same `bytes`.
void freeLargeBlock(void* block, std::size_t bytes) noexcept;

// A standard allocator over allocateLargeBlock, for containers that grow large.
template <typename T>
class LargeBlockAllocator {
  public:
    using value_type = T;

    LargeBlockAllocator() = default;
    template <typename U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) {}

    T* allocate(std::size_t count) {
        return static_cast<T*>(allocateLargeBlock(count * sizeof(T)));
    }
    void deallocate(T* block, std::size_t count) noexcept {
        freeLargeBlock(block, count * sizeof(T));
    }

    template <typename U>
    bool operator==(const LargeBlockAllocator<U>&) const {
        return true;
    }
    template <typename U>
    bool operator!=(const LargeBlockAllocator<U>&) const {
        return false;
    }
};

}  // namespace relam

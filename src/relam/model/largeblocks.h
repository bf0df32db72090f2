#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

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
// allocateLargeBlock(), the block all zero bytes. Memory the system has just mapped is zero
// already: only the parts of the block that were in use before are written.
void* allocateZeroedLargeBlock(std::size_t bytes);
// Returns a block that allocateLargeBlock(bytes) or allocateZeroedLargeBlock(bytes) gave, with
// the same `bytes`.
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

// A fixed number of values of a plain type whose all-zero bytes are its empty state (the slots
// of a hash index), made all empty: an index made over memory the system has just mapped
// writes no zero of its own, and the pages are touched first by the index's own writes.
template <typename T>
class ZeroedArray {
    static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                  "zero bytes make a value only of a plain type");

  public:
    ZeroedArray() = default;
    explicit ZeroedArray(std::size_t count)
        : values(count > 0 ? static_cast<T*>(allocateZeroedLargeBlock(count * sizeof(T)))
                           : nullptr),
          count(count) {}
    ZeroedArray(ZeroedArray&& other) noexcept { swap(other); }
    ZeroedArray& operator=(ZeroedArray&& other) noexcept {
        ZeroedArray(std::move(other)).swap(*this);
        return *this;
    }
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;
    ~ZeroedArray() { freeLargeBlock(values, count * sizeof(T)); }

    void swap(ZeroedArray& other) noexcept {
        std::swap(values, other.values);
        std::swap(count, other.count);
    }
    std::size_t size() const { return count; }
    T& operator[](std::size_t i) { return values[i]; }
    const T& operator[](std::size_t i) const { return values[i]; }
    T* begin() { return values; }
    T* end() { return values + count; }
    const T* begin() const { return values; }
    const T* end() const { return values + count; }

  private:
    T* values = nullptr;
    std::size_t count = 0;
};

}  // namespace relam

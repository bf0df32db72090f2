#pragma once

#include <cstdint>

// A counted handle to one shared object, which it creates. The creator holds the first share;
// every other holder calls usePointer() when it takes the handle and freePointer() once when it
// is done. The object is destroyed when the last share is returned; the handle itself belongs to
// its creator.
//
// Not thread-safe: the count is a plain integer, with no locking and no atomic operations.
template <typename T>
class SafePointer {
  public:
    SafePointer() : count(1), data(new T()) {}
    SafePointer(const SafePointer&) = delete;
    SafePointer& operator=(const SafePointer&) = delete;
    // A handle dropped while shares are still out would leak the object; release it then.
    ~SafePointer() { delete data; }

    void usePointer() { ++count; }

    void freePointer() {
        if (count <= 0) return;
        if (--count == 0) {
            delete data;
            data = nullptr;
        }
    }

    // The shared object; unusable once the last share has been returned.
    T& getData() { return *data; }

    // The number of shares currently held.
    std::int32_t getCount() const { return count; }

  private:
    std::int32_t count;
    T* data;
};

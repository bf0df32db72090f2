#pragma once

#include <cstdint>

#include "relam/model/data.h"
#include "relam/model/keyedhash.h"

namespace relam {

// The keyed hash of a row of `count` values, valueAt(i) being value i: one pass of SipHash-1-3
// over the values' hash inputs, a word each, their codes gathered eight to a word. Rows of the
// same width are equal exactly when these messages are, so finding two unequal rows with one
// hash needs the key. A value costs one round of the hash, a row three more.
template <typename ValueAt>
std::uint64_t hashRow(int count, ValueAt valueAt) {
    KeyedHasher hasher(hashKey());
    std::uint64_t codes = 0;
    unsigned pending = 0;
    for (int i = 0; i < count; ++i) {
        Data::HashInput input = valueAt(i).hashInput();
        hasher.writeWord(input.word);
        codes |= static_cast<std::uint64_t>(input.code) << (8 * pending);
        if (++pending == 8) {
            hasher.writeWord(codes);
            codes = 0;
            pending = 0;
        }
    }
    return hasher.finish(codes, pending);
}

// The keyed hash of the `count` values at `values`.
inline std::uint64_t hashRow(const Data* values, int count) {
    return hashRow(count, [values](int i) -> const Data& { return values[i]; });
}

}  // namespace relam

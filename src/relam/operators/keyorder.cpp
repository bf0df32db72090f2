#include "relam/operators/keyorder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <numeric>

namespace relam {

namespace {

// What a key column contributes to a packed word: its keys less the least of them, in `bits`
// bits (0 when every key is the same, and the column cannot tell positions apart).
struct Span {
    std::uint64_t least = 0;
    unsigned bits = 0;
};

Span spanOf(const KeyBuffer<std::uint64_t>& keys) {
    Span span;
    if (keys.empty()) return span;
    auto [least, most] = std::minmax_element(keys.begin(), keys.end());
    span.least = *least;
    for (std::uint64_t range = *most - *least; range != 0; range >>= 1) ++span.bits;
    return span;
}

// The columns [first, last) packed into one word: each column's span shifted in below the
// earlier ones, so that the words order as the columns do, the first column first.
struct Word {
    std::size_t first;
    std::size_t last;
    unsigned bits;
};

// Sorts `keys` by their low `bits` bits, stably, moving `order` along: one counting pass per
// digit of kDigitBits bits, lowest first, skipping the digits that are the same in every key.
// (Digits of 11 bits, fewer passes over more buckets, measured slower on random keys.)
class RadixSorter {
  public:
    static constexpr unsigned kDigitBits = 8;
    static constexpr std::size_t kDigits = std::size_t{1} << kDigitBits;
    static constexpr std::uint64_t kDigitMask = kDigits - 1;

    explicit RadixSorter(std::size_t count) : count(count) {}

    void sort(KeyBuffer<std::uint64_t>& keys, KeyBuffer<std::uint32_t>& order, unsigned bits) {
        unsigned digits = (bits + kDigitBits - 1) / kDigitBits;
        // All the counts in one read of the keys.
        std::vector<std::array<std::uint32_t, kDigits>> counts(digits);
        for (std::array<std::uint32_t, kDigits>& c : counts) c.fill(0);
        for (std::uint64_t key : keys) {
            for (unsigned d = 0; d < digits; ++d)
                ++counts[d][(key >> (kDigitBits * d)) & kDigitMask];
        }
        for (unsigned d = 0; d < digits; ++d) {
            std::array<std::uint32_t, kDigits>& at = counts[d];
            unsigned shift = kDigitBits * d;
            if (at[(keys[0] >> shift) & kDigitMask] == count) continue;
            std::uint32_t next = 0;
            for (std::uint32_t& c : at) {
                std::uint32_t here = c;
                c = next;
                next += here;
            }
            // The buffers are made only once a pass needs them: by then the columns already
            // packed are freed.
            spareKeys.resize(count);
            spareOrder.resize(count);
            for (std::size_t j = 0; j < count; ++j) {
                std::uint64_t key = keys[j];
                std::uint32_t to = at[(key >> shift) & kDigitMask]++;
                spareKeys[to] = key;
                spareOrder[to] = order[j];
            }
            keys.swap(spareKeys);
            order.swap(spareOrder);
        }
    }

  private:
    std::size_t count;
    KeyBuffer<std::uint64_t> spareKeys;
    KeyBuffer<std::uint32_t> spareOrder;
};

}  // namespace

KeyBuffer<std::uint32_t> orderByKeys(std::vector<KeyBuffer<std::uint64_t>> columns,
                                     std::uint32_t count) {
    KeyBuffer<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    if (count < 2) return order;

    std::vector<Span> spans;
    std::vector<Word> words;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        spans.push_back(spanOf(columns[c]));
        unsigned bits = spans.back().bits;
        if (words.empty() || words.back().bits + bits > 64) {
            words.push_back({c, c + 1, bits});
        } else {
            words.back().last = c + 1;
            words.back().bits += bits;
        }
    }

    // Least significant word first; each pass is stable, so the earlier words decide last.
    RadixSorter sorter(count);
    KeyBuffer<std::uint64_t> keys;
    for (auto word = words.rbegin(); word != words.rend(); ++word) {
        if (word->bits == 0) continue;
        // The first word sorted is read in the rows' order, so it is packed in place into its
        // first column; each later one goes where the keys of the word before were.
        // (There a column's keys are read just before the packed word overwrites them.)
        if (keys.empty()) keys.swap(columns[word->first]);
        for (std::size_t j = 0; j < count; ++j) {
            std::uint32_t row = order[j];
            std::uint64_t packed = 0;
            for (std::size_t c = word->first; c < word->last; ++c) {
                unsigned bits = spans[c].bits;
                if (bits == 0) continue;
                // Only the column packed in place is empty.
                const KeyBuffer<std::uint64_t>& column = columns[c].empty() ? keys : columns[c];
                std::uint64_t part = column[row] - spans[c].least;
                packed = bits == 64 ? part : (packed << bits) | part;
            }
            keys[j] = packed;
        }
        for (std::size_t c = word->first; c < word->last; ++c)
            KeyBuffer<std::uint64_t>().swap(columns[c]);
        sorter.sort(keys, order, word->bits);
    }
    return order;
}

}  // namespace relam

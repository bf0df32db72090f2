#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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

// The 128-bit product of a and b, its two halves folded into one word by xor: every bit of the
// result depends on every bit of both factors, for the price of one multiplication.
inline std::uint64_t foldedProduct(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
    __extension__ typedef unsigned __int128 Wide;
    Wide product = static_cast<Wide>(a) * b;
    return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
#else
    std::uint64_t aLow = a & 0xffffffffULL, aHigh = a >> 32;
    std::uint64_t bLow = b & 0xffffffffULL, bHigh = b >> 32;
    std::uint64_t low = aLow * bLow, middle1 = aHigh * bLow, middle2 = aLow * bHigh;
    std::uint64_t high = aHigh * bHigh;
    std::uint64_t carry =
        ((low >> 32) + (middle1 & 0xffffffffULL) + (middle2 & 0xffffffffULL)) >> 32;
    std::uint64_t productLow = low + (middle1 << 32) + (middle2 << 32);
    std::uint64_t productHigh = high + (middle1 >> 32) + (middle2 >> 32) + carry;
    return productLow ^ productHigh;
#endif
}

// The fast seeded hash of a text longer than a word: one folded multiplication per 8 bytes, the
// last 8 bytes read whole (they overlap the word before when the length is no multiple of 8;
// the length, mixed in first, keeps such texts apart).
inline std::uint64_t fastHashText(std::string_view text, const HashKey& key) {
    std::uint64_t h = key.k0 ^ (static_cast<std::uint64_t>(text.size()) * 0x9e3779b97f4a7c15ULL);
    const std::uint64_t factor = key.k1 ^ 0xbf58476d1ce4e5b9ULL;
    const char* bytes = text.data();
    std::size_t size = text.size();
    std::uint64_t word;
    for (std::size_t at = 0; at + 8 < size; at += 8) {
        std::memcpy(&word, bytes + at, sizeof word);
        h = foldedProduct(h ^ word, factor);
    }
    std::memcpy(&word, bytes + size - sizeof word, sizeof word);
    return foldedProduct(h ^ word, factor ^ 0x94d049bb133111ebULL);
}

// What the fast hash takes of a value: hashInput(), but a text longer than a word gives the
// fast hash of its bytes in place of their keyed hash, under the code the keyed hash gives long
// texts (an input only has to be equal for equal values: rows are compared whenever their
// hashes agree).
inline Data::HashInput fastHashInput(const Data& value, const HashKey& key) {
    if (value.isText()) {
        std::string_view text = value.textValue();
        if (text.size() > sizeof(std::uint64_t)) {
            constexpr std::uint8_t kLongTextCode = sizeof(std::uint64_t) + 2;
            return Data::HashInput{fastHashText(text, key), kLongTextCode};
        }
    }
    return value.hashInput();
}

// The fast hash of a row, seeded with the process's key: one folded multiplication per value
// (of its word, and of its code mixed into the other factor) and one to finish, about a third
// of the keyed hash's cost; a long text costs one more multiplication per 8 bytes. Its seed keeps
// the hashes of an input unknown before the run, but it is not built to resist someone who studies
// it: the indexes that use it count how far their probes walk and turn to the keyed hash when the
// walks grow longer than random hashes make them (IndexHash below).
template <typename ValueAt>
std::uint64_t fastHashRow(int count, ValueAt valueAt) {
    // The key in locals, so that it stays in registers across the values.
    const HashKey key = hashKey();
    std::uint64_t h = key.k0 ^ static_cast<std::uint64_t>(count);
    for (int i = 0; i < count; ++i) {
        Data::HashInput input = fastHashInput(valueAt(i), key);
        // Odd constants from the golden ratio and splitmix64: each code gets a multiplier of
        // its own, so that values whose words agree but whose kinds or lengths differ part.
        std::uint64_t factor =
            key.k1 ^ (static_cast<std::uint64_t>(input.code + 1) * 0x9e3779b97f4a7c15ULL);
        h = foldedProduct(h ^ input.word, factor);
    }
    return foldedProduct(h ^ 0xbf58476d1ce4e5b9ULL, key.k1 ^ 0x94d049bb133111ebULL);
}

// The hash that one index (a hash table over rows or keys) gives its entries: the fast hash,
// until the index has walked far more slots than random hashes would make it, and the keyed
// hash from then on. The index reports each walk; when they add up to more than
// kStepsPerProbe a probe, past a small allowance, the hash is no longer random for this input
// (someone found rows that collide under it), and the index rebuilds itself under the keyed
// hash, once. Counting costs an addition a probe, and the rebuild happens at most once, so
// crafted rows cost linear time, as random ones do. Rows and keys are numbered in the order they
// came, never by their hash: the switch changes no result.
class IndexHash {
  public:
    // Average slots walked a probe, on top of the allowance, before the keyed hash takes over.
    // At the load of at most one half the indexes keep, a probe walks about one slot.
    static constexpr std::uint64_t kStepsPerProbe = 8;
    static constexpr std::uint64_t kAllowance = 4096;

    bool keyed() const { return isKeyed; }

    // The low half of the hash of a row of `count` values, valueAt(i) being value i.
    template <typename ValueAt>
    std::uint32_t operator()(int count, ValueAt valueAt) const {
        return static_cast<std::uint32_t>(isKeyed ? hashRow(count, valueAt)
                                                  : fastHashRow(count, valueAt));
    }
    std::uint32_t operator()(const Data* values, int count) const {
        return (*this)(count, [values](int i) -> const Data& { return values[i]; });
    }

    // Records a probe that walked past `steps` slots; true when the index must now rebuild
    // itself under the keyed hash (switchToKeyed()).
    bool walked(std::size_t steps) {
        if (isKeyed) return false;
        walkedSteps += steps;
        ++probes;
        return walkedSteps > kStepsPerProbe * probes + kAllowance;
    }
    void switchToKeyed() { isKeyed = true; }

    // Increases whenever the hash changes, so that hashes taken ahead can be told stale.
    unsigned generation() const { return isKeyed ? 1 : 0; }

  private:
    bool isKeyed = false;
    std::uint64_t walkedSteps = 0;
    std::uint64_t probes = 0;
};

}  // namespace relam

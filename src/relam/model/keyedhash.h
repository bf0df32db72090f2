#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The hashes of everything input can choose (values, rows, attribute and table names) are keyed
// with a secret drawn once per process, so that nobody can prepare an input whose entries all
// land in one place of a hash table and make each lookup walk all the others.
//
// A seed alone would not do: the usual fast string hashes (MurmurHash, std::hash) have inputs
// that collide under every seed. SipHash is built so that, without the key, colliding inputs
// cannot be told apart from any others; Python, Rust and the Linux kernel key their hash tables
// with it for the same reason. Hashes are used only inside one process, and no output depends on
// them: rows are kept in the order they came.
namespace relam {

struct HashKey {
    std::uint64_t k0;
    std::uint64_t k1;
};

// A fresh key from the operating system (getrandom, else /dev/urandom), or, where neither
// answers, mixed from the clocks, the process id and addresses, which an attacker cannot know in
// advance either: a run never fails for want of randomness.
HashKey drawHashKey();

// The process's key, drawn on first use.
inline HashKey& processHashKey() {
    static HashKey key = drawHashKey();
    return key;
}
inline const HashKey& hashKey() {
    return processHashKey();
}

// Replaces the process's key, so that a test can run under a key of its choosing. Hashes taken
// before no longer match: call it only while no hash table built since holds entries.
inline void setHashKeyForTesting(const HashKey& key) {
    processHashKey() = key;
}

// SipHash-c-d over a message given as whole little-endian words followed by at most 7 bytes.
// SipHash-1-3 (KeyedHasher) is the variant Rust's HashMap uses: cheaper than the original
// SipHash-2-4 and strong enough for hash tables, whose hashes never leave the process.
template <int kRounds, int kFinalRounds>
class SipHasher {
  public:
    explicit SipHasher(const HashKey& key)
        : v0(key.k0 ^ 0x736f6d6570736575ULL),
          v1(key.k1 ^ 0x646f72616e646f6dULL),
          v2(key.k0 ^ 0x6c7967656e657261ULL),
          v3(key.k1 ^ 0x7465646279746573ULL) {}

    // Absorbs the next 8 bytes of the message, the first of them in the word's low byte.
    void writeWord(std::uint64_t word) {
        v3 ^= word;
        for (int i = 0; i < kRounds; ++i) round();
        v0 ^= word;
        length += 8;
    }

    // Ends the message with its last `tailBytes` (< 8) bytes, held in the low bytes of `tail`
    // (the others zero), and returns the hash.
    std::uint64_t finish(std::uint64_t tail = 0, unsigned tailBytes = 0) {
        std::uint64_t last = tail | (static_cast<std::uint64_t>(length + tailBytes) << 56);
        v3 ^= last;
        for (int i = 0; i < kRounds; ++i) round();
        v0 ^= last;
        v2 ^= 0xff;
        for (int i = 0; i < kFinalRounds; ++i) round();
        return v0 ^ v1 ^ v2 ^ v3;
    }

  private:
    static std::uint64_t rotate(std::uint64_t x, int bits) {
        return (x << bits) | (x >> (64 - bits));
    }
    void round() {
        v0 += v1;
        v1 = rotate(v1, 13);
        v1 ^= v0;
        v0 = rotate(v0, 32);
        v2 += v3;
        v3 = rotate(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotate(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotate(v1, 17);
        v1 ^= v2;
        v2 = rotate(v2, 32);
    }

    std::uint64_t v0, v1, v2, v3;
    std::size_t length = 0;  // bytes absorbed
};

using KeyedHasher = SipHasher<1, 3>;

// The `count` (at most 8) bytes at `bytes` as a little-endian word.
inline std::uint64_t littleEndianWord(const char* bytes, std::size_t count) {
    unsigned char b[8] = {};
    std::memcpy(b, bytes, count);
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i) word = (word << 8) | b[i];
    return word;
}

// SipHash-c-d of the bytes of `text` under `key`.
template <int kRounds, int kFinalRounds>
std::uint64_t sipHash(const HashKey& key, std::string_view text) {
    SipHasher<kRounds, kFinalRounds> hasher(key);
    std::size_t whole = text.size() & ~std::size_t{7};
    for (std::size_t at = 0; at < whole; at += 8)
        hasher.writeWord(littleEndianWord(text.data() + at, 8));
    std::size_t rest = text.size() - whole;
    return hasher.finish(rest > 0 ? littleEndianWord(text.data() + whole, rest) : 0,
                         static_cast<unsigned>(rest));
}

// The keyed hash of a text under the process's key.
inline std::uint64_t hashText(std::string_view text) {
    return sipHash<1, 3>(hashKey(), text);
}

// Hashes names for the standard unordered containers under the process's key.
struct TextHash {
    std::size_t operator()(std::string_view text) const {
        return static_cast<std::size_t>(hashText(text));
    }
};

}  // namespace relam

#pragma once

#include <cstdint>

namespace relam {

// How far ahead lookAhead() hashes rows and starts their lookups.
constexpr int kLookAhead = 16;

// Runs visit(i, hashOf(i)) for i = 0, 1, ..., count - 1, in that order, having hashed each row
// kLookAhead rows early and passed its hash to early() then, to middle() kLookAhead / 2 rows
// early and to late() kLookAhead / 4 rows early. The three are the steps of a hash lookup
// started ahead (a slot, then what the slot points to, then what that points to), so that the
// waits for memory of many lookups overlap and a table larger than the caches costs little
// more per row than a small one. They are hints: a visit that changes the table on the way
// makes some of them miss, never a row.
template <typename HashOf, typename Early, typename Middle, typename Late, typename Visit>
void lookAhead(int count, HashOf hashOf, Early early, Middle middle, Late late, Visit visit) {
    // The hashes of rows i .. i + kLookAhead - 1, by i modulo kLookAhead.
    std::uint32_t hashes[kLookAhead];
    auto hash = [&hashes](int i) { return hashes[i % kLookAhead]; };
    auto start = [&](int i) {
        hashes[i % kLookAhead] = hashOf(i);
        early(hash(i));
    };
    for (int i = 0; i < count && i < kLookAhead; ++i) start(i);
    for (int i = 0; i < count; ++i) {
        if (i + kLookAhead / 2 < count) middle(hash(i + kLookAhead / 2));
        if (i + kLookAhead / 4 < count) late(hash(i + kLookAhead / 4));
        visit(i, hash(i));
        if (i + kLookAhead < count) start(i + kLookAhead);
    }
}

// lookAhead() for a hash that may change on the way (an index that turns to another hash, see
// IndexHash): generation() names the hash in force, and a row hashed ahead under an earlier one
// is hashed again before its visit, so that visit(i, hash) always gets the hash in force.
template <typename HashOf, typename Generation, typename Early, typename Middle, typename Late,
          typename Visit>
void lookAheadRehashing(int count, HashOf hashOf, Generation generation, Early early, Middle middle,
                        Late late, Visit visit) {
    // The generation each of rows i .. i + kLookAhead - 1 was hashed under, by i modulo
    // kLookAhead: lookAhead() hashes row i + kLookAhead only after visiting row i.
    unsigned hashedUnder[kLookAhead];
    lookAhead(
        count,
        [&](int i) {
            hashedUnder[i % kLookAhead] = generation();
            return hashOf(i);
        },
        early, middle, late,
        [&](int i, std::uint32_t hash) {
            if (hashedUnder[i % kLookAhead] != generation()) hash = hashOf(i);
            visit(i, hash);
        });
}

// A step of lookAhead() that asks for nothing.
struct NoHint {
    void operator()(std::uint32_t) const {}
};

}  // namespace relam

#pragma once

#include <cstdint>
#include <vector>

#include "relam/model/data.h"
#include "relam/model/largeblocks.h"
#include "relam/model/lookahead.h"
#include "relam/model/prefetch.h"
#include "relam/model/rowhash.h"
#include "relam/model/table.h"

namespace relam {

// Groups the rows of a table by their key: their values at chosen positions, in the order the
// positions are given. Keys are numbered 0, 1, ... in the order of their first row, and the rows
// of one key are chained in table order. Finding the key of any row of values costs about the
// key's width, so hash joins, semi-joins and grouping stay linear.
//
// The table must outlive the index and keep its rows unchanged.
class KeyIndex {
  public:
    KeyIndex(const Table& table, std::vector<int> positions);

    int keyCount() const { return static_cast<int>(keyFirst.size()); }
    int keyOfRow(int row) const { return rowKey[static_cast<std::size_t>(row)]; }
    int firstRow(int key) const { return keyFirst[static_cast<std::size_t>(key)]; }
    // The next row of the same key in table order; -1 after the last.
    int nextRow(int row) const { return rowNext[static_cast<std::size_t>(row)]; }

    // The key equal to the values of `values` at `at` (taken in that order, as many as the
    // key has positions); -1 when no row has it.
    int find(const Data* values, const std::vector<int>& at) const;
    // Calls found(i, find(rowAt(i), at)) for i = 0, 1, ..., count - 1, in that order, with the
    // lookups of the next rows started ahead, so that an index larger than the caches costs
    // little more per row than a small one.
    template <typename RowAt, typename Found>
    void findEach(int count, RowAt rowAt, const std::vector<int>& at, Found found) const;
    // Whether the index turned to the keyed hash (crafted keys made its probes walk too far).
    bool usesKeyedHash() const { return indexHash.keyed(); }

  private:
    struct Slot {
        std::uint32_t key;   // key + 1, or 0 for a free slot
        std::uint32_t hash;  // low half of the key's hash under the index's hash
    };

    // The low half of the hash of the values at `at`, under the index's hash (IndexHash: fast,
    // or keyed once crafted keys made probes walk too far).
    std::uint32_t hashAt(const Data* values, const std::vector<int>& at) const;
    bool keyEquals(int key, const Data* values, const std::vector<int>& at) const;
    // The slot holding the key equal to the values, or the free slot where it belongs. When the
    // walk makes the index turn to the keyed hash, `hash` becomes the key's hash under it.
    std::size_t slotFor(const Data* values, const std::vector<int>& at, std::uint32_t& hash) const;
    // Places every key of the index anew under the keyed hash.
    void rehashUnderKey() const;
    // The first key of the probe run of `hash` whose hash is alike (the key a lookup will
    // compare first), or -1.
    int candidate(std::uint32_t hash) const {
        for (std::size_t i = hash & mask; slots[i].key != 0; i = (i + 1) & mask) {
            if (slots[i].hash == hash) return static_cast<int>(slots[i].key - 1);
        }
        return -1;
    }
    // The three steps of a lookup started ahead, each a little later than the one before.
    void prefetchSlot(std::uint32_t hash) const { prefetch(&slots[hash & mask]); }
    void prefetchFirstRowNumber(std::uint32_t hash) const {
        int key = candidate(hash);
        if (key >= 0) prefetch(&keyFirst[static_cast<std::size_t>(key)]);
    }
    void prefetchFirstRow(std::uint32_t hash) const {
        int key = candidate(hash);
        if (key < 0) return;
        int row = keyFirst[static_cast<std::size_t>(key)];
        if (width > 0)
            prefetch(table.rowValues(row), sizeof(Data) * static_cast<std::size_t>(width));
        prefetch(&rowNext[static_cast<std::size_t>(row)]);
    }
    // lookAhead() over the keys of rowAt(0), ..., rowAt(count - 1) at `at`, with the three
    // steps above: the slot, the key's first row number, the row itself.
    template <typename RowAt, typename Visit>
    void eachHashed(int count, RowAt rowAt, const std::vector<int>& at, Visit visit) const;

    const Table& table;
    int width;
    std::vector<int> positions;
    using Numbers = std::vector<int, LargeBlockAllocator<int>>;
    Numbers rowKey;
    Numbers rowNext;
    Numbers keyFirst;
    // A lookup may turn the index to the keyed hash, so the slots may change under const.
    using SlotArray = ZeroedArray<Slot>;
    mutable SlotArray slots;
    std::size_t mask = 0;
    mutable IndexHash indexHash;
};

template <typename RowAt, typename Visit>
void KeyIndex::eachHashed(int count, RowAt rowAt, const std::vector<int>& at, Visit visit) const {
    lookAheadRehashing(
        count, [&](int i) { return hashAt(rowAt(i), at); },
        [this] { return indexHash.generation(); },
        [this](std::uint32_t hash) { prefetchSlot(hash); },
        [this](std::uint32_t hash) { prefetchFirstRowNumber(hash); },
        [this](std::uint32_t hash) { prefetchFirstRow(hash); }, visit);
}

template <typename RowAt, typename Found>
void KeyIndex::findEach(int count, RowAt rowAt, const std::vector<int>& at, Found found) const {
    eachHashed(count, rowAt, at, [&](int i, std::uint32_t hash) {
        std::size_t slot = slotFor(rowAt(i), at, hash);
        found(i, static_cast<int>(slots[slot].key) - 1);
    });
}

}  // namespace relam

/*
 * Builds, in one pass over the table, an open-addressing hash table that maps each row's key to a
 * key number, and chains the rows of each key in table order through rowNext. slotFor probes
 * linearly from the hash and stops at a matching key or at a free slot. The constructor fills a
 * free slot with a new key, while find reads the slot and returns -1 when it is free. keyEquals
 * compares against the key's first row, so the table must stay unchanged.
 */
#include "relam/keyindex.h"

#include <cassert>
#include <utility>

#include "relam/hashmix.h"

namespace relam {

KeyIndex::KeyIndex(const Table& table, std::vector<int> positions)
    : table(table), positions(std::move(positions)) {
    std::size_t rows = static_cast<std::size_t>(table.getRowNumber());
    rowKey.resize(rows);
    rowNext.assign(rows, -1);
    // For 100 rows the capacity doubles from 16 up to 256, the first power of two not below 200,
    // and mask becomes 255, which replaces a modulo.
    std::size_t capacity = 16;
    // Keep the load under one half even if every row has its own key.
    while (capacity < rows * 2) capacity *= 2;
    slots.assign(capacity, 0);
    mask = capacity - 1;

    for (std::size_t r = 0; r < rows; ++r) {
        const Data* values = table.rowValues(static_cast<int>(r));
        std::uint64_t hash = hashAt(values, this->positions);
        // The constructor probes with this index's own positions, so a row is always compared in
        // the same column order as find's `at`.
        std::size_t slot = slotFor(values, this->positions, hash);
        int row = static_cast<int>(r);
        // A free slot means no earlier row had this key, so the new key gets number
        // keyFirst.size(), stored as number + 1 because 0 marks a free slot.
        if (slots[slot] == 0) {
            slots[slot] = static_cast<std::uint32_t>(keyFirst.size() + 1);
            rowKey[r] = static_cast<int>(keyFirst.size());
            keyFirst.push_back(row);
            keyLast.push_back(row);
            keyHash.push_back(hash);
        } else {
            int key = static_cast<int>(slots[slot] - 1);
            rowKey[r] = key;
            // The row is linked after the key's last row; since rows arrive in table order, every
            // chain stays in table order.
            rowNext[static_cast<std::size_t>(keyLast[static_cast<std::size_t>(key)])] = row;
            keyLast[static_cast<std::size_t>(key)] = row;
        }
    }
}

std::uint64_t KeyIndex::hashAt(const Data* values, const std::vector<int>& at) {
    std::uint64_t h = 0x84222325cbf29ce4ULL ^ static_cast<std::uint64_t>(at.size());
    for (int p : at) {
        h = (h ^ values[p].hash()) * 0x100000001b3ULL;
        h = (h << 29) | (h >> 35);
    }
    return mixHash(h);
}

bool KeyIndex::keyEquals(int key, const Data* values, const std::vector<int>& at) const {
    const Data* mine = table.rowValues(keyFirst[static_cast<std::size_t>(key)]);
    // Any row of the key would do for the comparison, since all of them hold equal values at the
    // positions.
    for (std::size_t c = 0; c < positions.size(); ++c) {
        if (mine[positions[c]] != values[at[c]]) return false;
    }
    return true;
}

std::size_t KeyIndex::slotFor(const Data* values, const std::vector<int>& at,
                              std::uint64_t hash) const {
    // Probing ends because the load stays under one half, which always leaves a free slot; the
    // stored hash is checked first, so most collisions cost no comparison of values.
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
        std::uint32_t entry = slots[i];
        if (entry == 0) return i;
        int key = static_cast<int>(entry - 1);
        if (keyHash[entry - 1] == hash && keyEquals(key, values, at)) return i;
    }
}

int KeyIndex::find(const Data* values, const std::vector<int>& at) const {
    assert(at.size() == positions.size());
    // A free slot holds 0, which gives the result -1.
    std::uint32_t entry = slots[slotFor(values, at, hashAt(values, at))];
    return static_cast<int>(entry) - 1;
}

}  // namespace relam

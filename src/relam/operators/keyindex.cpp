/*
 * Hashes the rows of a table on chosen positions into an open-addressed table with linear probing,
 * numbering keys by first row and chaining rows per key. The constructor walks the rows through
 * eachHashed and places each row through slotFor. When IndexHash judges a probe walk too long,
 * every key is moved to the keyed hash, and the lookup is retried with the new hash.
 */
#include "relam/operators/keyindex.h"

#include <cassert>
#include <utility>

#include "relam/model/rowhash.h"

namespace relam {

KeyIndex::KeyIndex(const Table& table, std::vector<int> positions)
    : table(table), width(table.getColumnNumber()), positions(std::move(positions)) {
    int rows = table.getRowNumber();
    std::size_t count = static_cast<std::size_t>(rows);
    rowKey.resize(count);
    rowNext.assign(count, -1);
    // Power of two, at least twice the rows: 100 rows give 256, and mask 255.
    std::size_t capacity = 16;
    // Keep the load under one half even if every row has its own key.
    while (capacity < count * 2) capacity *= 2;
    // A zeroed array marks every slot as free, since key 0 means empty.
    SlotArray(capacity).swap(slots);
    mask = capacity - 1;
    // The last row of each key, needed only while the chains are built: it is freed before the
    // index is used.
    std::vector<int> keyLast;

    eachHashed(
        rows, [&table](int r) { return table.rowValues(r); }, this->positions,
        [&](int row, std::uint32_t hash) {
            std::size_t r = static_cast<std::size_t>(row);
            // slotFor may switch the index to the keyed hash and update hash, so the slot stores
            // the current hash.
            std::size_t place = slotFor(table.rowValues(row), this->positions, hash);
            Slot& slot = slots[place];
            if (slot.key == 0) {
                // The key is stored as index + 1, so a slot holding 0 still reads as free.
                slot = Slot{static_cast<std::uint32_t>(keyFirst.size() + 1), hash};
                rowKey[r] = static_cast<int>(keyFirst.size());
                keyFirst.push_back(row);
                keyLast.push_back(row);
            } else {
                std::size_t key = slot.key - 1;
                rowKey[r] = static_cast<int>(key);
                // Links the key's previous last row to this row, extending its chain.
                rowNext[static_cast<std::size_t>(keyLast[key])] = row;
                keyLast[key] = row;
            }
        });
}

std::uint32_t KeyIndex::hashAt(const Data* values, const std::vector<int>& at) const {
    return indexHash(static_cast<int>(at.size()),
                     [&](int i) -> const Data& { return values[at[static_cast<std::size_t>(i)]]; });
}

bool KeyIndex::keyEquals(int key, const Data* values, const std::vector<int>& at) const {
    // Only the key's first row is compared, because every row of the key shares these values.
    const Data* mine = table.rowValues(keyFirst[static_cast<std::size_t>(key)]);
    for (std::size_t c = 0; c < positions.size(); ++c) {
        if (mine[positions[c]] != values[at[c]]) return false;
    }
    return true;
}

std::size_t KeyIndex::slotFor(const Data* values, const std::vector<int>& at,
                              std::uint32_t& hash) const {
    std::size_t i = hash & mask;
    std::size_t steps = 0;
    while (slots[i].key != 0 &&
           !(slots[i].hash == hash && keyEquals(static_cast<int>(slots[i].key - 1), values, at))) {
        i = (i + 1) & mask;
        ++steps;
    }
    if (!indexHash.walked(steps)) return i;
    // The walk was too long, so all keys are moved and the probe starts again under the keyed
    // hash.
    rehashUnderKey();
    hash = hashAt(values, at);
    return slotFor(values, at, hash);
}

void KeyIndex::rehashUnderKey() const {
    indexHash.switchToKeyed();
    // The fresh array is zeroed, so slots starts empty while old keeps the entries to move.
    SlotArray old(mask + 1);
    old.swap(slots);
    for (const Slot& slot : old) {
        if (slot.key == 0) continue;
        int row = keyFirst[static_cast<std::size_t>(slot.key - 1)];
        std::uint32_t hash = hashAt(table.rowValues(row), positions);
        std::size_t i = hash & mask;
        while (slots[i].key != 0) i = (i + 1) & mask;
        slots[i] = Slot{slot.key, hash};
    }
}

int KeyIndex::find(const Data* values, const std::vector<int>& at) const {
    assert(at.size() == positions.size());
    std::uint32_t hash = hashAt(values, at);
    std::size_t slot = slotFor(values, at, hash);
    // A free slot holds 0, which gives -1.
    return static_cast<int>(slots[slot].key) - 1;
}

}  // namespace relam

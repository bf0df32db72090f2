/*
 * Keeps a table's rows as a set in one flat array, indexed by a linear-probing table whose slots
 * hold a row number plus one. Adding probes from the hash's home slot until it finds an equal row
 * or a free slot, then doubles the index whenever it becomes more than half full. Erasing marks
 * the row dead and closes its slot by backward shift. compact() squeezes out the dead rows and
 * rebuilds the index because row numbers change. Per-row stored hashes let rebuilds and probes
 * avoid rehashing values.
 */
#include "relam/rowstore.h"

#include <cassert>
#include <utility>

namespace relam {

namespace {

constexpr std::size_t kInitialSlots = 16;

std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

}  // namespace

RowStore::RowStore(int width) : columns(width) {
    rebuildIndex(kInitialSlots);
}

std::uint64_t RowStore::hashValues(const Data* values, int count) {
    // Each value's hash is folded in and then rotated, so the order of the values matters; mix()
    // then spreads the high bits down, because home() keeps only the low bits.
    std::uint64_t h = 0x84222325cbf29ce4ULL ^ static_cast<std::uint64_t>(count);
    for (int i = 0; i < count; ++i) {
        h = (h ^ values[i].hash()) * 0x100000001b3ULL;
        h = (h << 29) | (h >> 35);
    }
    return mix(h);
}

bool RowStore::equalRow(std::uint32_t stored_row, const Data* values) const {
    const Data* mine = row(static_cast<int>(stored_row));
    for (int i = 0; i < columns; ++i) {
        if (mine[i] != values[i])
            return false;
    }
    return true;
}

long RowStore::findSlot(const Data* values, std::uint64_t hash) const {
    // The loop ends because the index is never left more than half full, so a free slot always
    // exists.
    for (std::size_t i = home(hash);; i = (i + 1) & mask) {
        std::uint32_t entry = slots[i];
        if (entry == 0)
            return -1;
        if (hashes[entry - 1] == hash && equalRow(entry - 1, values))
            return static_cast<long>(i);
    }
}

template <typename Copy>
bool RowStore::add(const Data* values, Copy copy) {
    std::uint64_t hash = hashRow(values);
    std::size_t i = home(hash);
    for (;; i = (i + 1) & mask) {
        std::uint32_t entry = slots[i];
        if (entry == 0)
            break;
        if (hashes[entry - 1] == hash && equalRow(entry - 1, values))
            return false;
    }
    copy();
    hashes.push_back(hash);
    // `dead` stays empty until the first erase; once it exists, it must keep one flag per stored
    // row.
    if (!dead.empty())
        dead.push_back(false);
    // The new row's number is the old `stored`, so its slot holds that number plus one, which is
    // the incremented count.
    slots[i] = static_cast<std::uint32_t>(++stored);
    // Keep the load under one half so that probes stay short.
    if (static_cast<std::size_t>(size()) * 2 > mask + 1)
        rebuildIndex((mask + 1) * 2);
    return true;
}

bool RowStore::insert(const Data* values) {
    return add(values, [&] { cells.insert(cells.end(), values, values + columns); });
}

bool RowStore::insertMoving(Data* values) {
    return add(values, [&] {
        cells.insert(cells.end(), std::make_move_iterator(values),
                     std::make_move_iterator(values + columns));
    });
}

bool RowStore::erase(const Data* values) {
    long found = findSlot(values, hashRow(values));
    if (found < 0)
        return false;
    std::size_t hole = static_cast<std::size_t>(found);
    std::uint32_t gone = slots[hole] - 1;
    if (dead.empty())
        dead.assign(static_cast<std::size_t>(stored), false);
    dead[gone] = true;
    ++removed;
    // Backward-shift deletion: pull later entries of the probe run into the hole, so that no
    // tombstone is needed in the index.
    for (std::size_t j = (hole + 1) & mask; slots[j] != 0; j = (j + 1) & mask) {
        std::size_t want = home(hashes[slots[j] - 1]);
        // An entry at j may fill the hole only when its home is outside the cyclic range (hole,
        // j]; otherwise it would sit before its home, where probes never look. For example, with
        // hole 5 and j 7, home 6 stays and home 3 moves.
        bool movable = hole <= j ? (want <= hole || want > j) : (want <= hole && want > j);
        if (movable) {
            slots[hole] = slots[j];
            hole = j;
        }
    }
    slots[hole] = 0;
    return true;
}

void RowStore::compact() {
    if (removed == 0)
        return;
    std::size_t width = static_cast<std::size_t>(columns);
    std::size_t out = 0;
    // Live rows slide toward the front in their order, and each keeps its stored hash.
    for (std::size_t r = 0; r < static_cast<std::size_t>(stored); ++r) {
        if (dead[r])
            continue;
        if (out != r) {
            for (std::size_t c = 0; c < width; ++c) {
                cells[out * width + c] = std::move(cells[r * width + c]);
            }
            hashes[out] = hashes[r];
        }
        ++out;
    }
    cells.resize(out * width);
    hashes.resize(out);
    dead.clear();
    stored = static_cast<int>(out);
    removed = 0;
    // Row numbers have shifted, so every slot is refilled at the same capacity.
    rebuildIndex(mask + 1);
}

void RowStore::reserve(int rows) {
    if (rows <= 0)
        return;
    std::size_t n = static_cast<std::size_t>(rows);
    cells.reserve(n * static_cast<std::size_t>(columns));
    hashes.reserve(n);
    std::size_t capacity = mask + 1;
    // Doubling until there are at least two slots per row keeps the index at most half full during
    // those inserts; for example, 100 rows starting from 16 slots give 256.
    while (capacity < n * 2)
        capacity *= 2;
    if (capacity != mask + 1)
        rebuildIndex(capacity);
}

void RowStore::rebuildIndex(std::size_t capacity) {
    assert((capacity & (capacity - 1)) == 0);
    slots.assign(capacity, 0);
    mask = capacity - 1;
    for (std::size_t r = 0; r < static_cast<std::size_t>(stored); ++r) {
        if (!dead.empty() && dead[r])
            continue;
        std::size_t i = home(hashes[r]);
        while (slots[i] != 0)
            i = (i + 1) & mask;
        slots[i] = static_cast<std::uint32_t>(r + 1);
    }
}

}  // namespace relam

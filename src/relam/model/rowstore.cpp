/*
 * Implements the row set declared with RowStore: rows sit in fixed-size chunks shared between
 * copies until one copy writes its last chunk, and an open-addressing index with linear probing,
 * kept under half full, maps each live row to its slot. The index is rebuilt lazily whenever
 * indexCurrent is false, by ensureIndex or removeRepeats. Each probe reports how far it walked to
 * IndexHash, and when the walks run too long every entry is rehashed under the keyed hash and the
 * probe is retried. Removal marks rows dead, and compact() later closes the gaps and renumbers the
 * index.
 */
#include "relam/model/rowstore.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace relam {

namespace {

// A fresh or dropped index has 8 slots, so mask is 7.
constexpr std::size_t kInitialSlots = 8;
// About 200 KB of values per chunk: large enough that chunks are few, small enough that a
// full chunk is cheap to fill.
constexpr std::size_t kCellsPerChunk = 16384;

// Rows per chunk is the largest power of two not above kCellsPerChunk / width. For width 3 that is
// 5461 → shift 12, so a chunk holds 4096 rows. Width 0, or a width above kCellsPerChunk, gives
// shift 0, one row per chunk.
unsigned rowsPerChunkShift(int width) {
    std::size_t rows = width > 0 ? kCellsPerChunk / static_cast<std::size_t>(width) : 1;
    unsigned shift = 0;
    while ((std::size_t{2} << shift) <= rows) ++shift;
    return shift;
}

}  // namespace

RowStore::RowStore(int width)
    : columns(width),
      chunkShift(rowsPerChunkShift(width)),
      chunkMask((std::size_t{1} << chunkShift) - 1) {
    // Starts with an empty, current index of 8 slots, so the first inserts need no rebuild.
    resizeIndex(kInitialSlots);
}

// `stored_row` is zero-based here, unlike Slot::row. At width 0 the loop never runs and every row
// is equal, which is why such a store holds at most one row.
bool RowStore::equalRow(std::uint32_t stored_row, const Data* values) const {
    const Data* mine = row(static_cast<int>(stored_row));
    for (int i = 0; i < columns; ++i) {
        if (mine[i] != values[i]) return false;
    }
    return true;
}

// Comparing the 32-bit hashes first means most occupied slots are skipped without a row
// comparison. If the walk triggers a rehash, the slots have moved and `i` is stale, so the probe
// is redone under the keyed hash. The second walk cannot switch again, so the recursion is one
// deep at most.
std::size_t RowStore::probe(const Data* values, std::uint32_t& hash) const {
    std::size_t i = home(hash);
    std::size_t steps = 0;
    while (slots[i].row != 0 && !(slots[i].hash == hash && equalRow(slots[i].row - 1, values))) {
        i = (i + 1) & mask;
        ++steps;
    }
    if (!walked(steps)) return i;
    // The index is keyed now: walk again under the row's keyed hash.
    hash = rowHash(values);
    return probe(values, hash);
}

// Like probe but without comparisons, for rows known to be absent. It stops at the first empty
// slot.
std::size_t RowStore::freeSlot(const Data* values, std::uint32_t& hash) const {
    std::size_t i = home(hash);
    std::size_t steps = 0;
    while (slots[i].row != 0) {
        i = (i + 1) & mask;
        ++steps;
    }
    if (!walked(steps)) return i;
    hash = rowHash(values);
    return freeSlot(values, hash);
}

bool RowStore::walked(std::size_t steps) const {
    if (!indexHash.walked(steps)) return false;
    rehashUnderKey();
    return true;
}

// The slot count stays the same, so the load stays under one half. The stored hashes are fast-hash
// values, so each row's values are hashed again. These walks are not reported, because the index
// is already keyed.
void RowStore::rehashUnderKey() const {
    indexHash.switchToKeyed();
    Slots old(mask + 1, Slot{0, 0});
    old.swap(slots);
    for (const Slot& slot : old) {
        if (slot.row == 0) continue;
        std::uint32_t hash = rowHash(row(static_cast<int>(slot.row - 1)));
        std::size_t i = home(hash);
        while (slots[i].row != 0) i = (i + 1) & mask;
        slots[i] = Slot{slot.row, hash};
    }
}

bool RowStore::contains(const Data* values) const {
    ensureIndex();
    std::uint32_t hash = rowHash(values);
    return slots[probe(values, hash)].row != 0;
}

// The chunks are shared through the copied pointers. The index starts stale at 8 slots and is
// rebuilt on first use. Copying indexHash keeps a keyed original keyed.
RowStore::RowStore(const RowStore& other)
    : columns(other.columns),
      stored(other.stored),
      removed(other.removed),
      chunkShift(other.chunkShift),
      chunkMask(other.chunkMask),
      chunks(other.chunks),
      dead(other.dead),
      indexCurrent(false),
      mask(kInitialSlots - 1),
      indexHash(other.indexHash) {}

// `r >> chunkShift == chunks.size()` means the next row starts a new chunk. For example, with
// shift 12 and 4096 rows in one chunk, a second chunk is pushed. Otherwise the row goes into the
// last chunk, which is copied first if another store still holds it. Earlier chunks are never
// written, so they stay shared.
RowStore::Chunk& RowStore::chunkForNextRow() {
    std::size_t r = static_cast<std::size_t>(stored);
    std::size_t full = (chunkMask + 1) * static_cast<std::size_t>(columns);
    if ((r >> chunkShift) == chunks.size()) {
        chunks.push_back(std::make_shared<Chunk>());
        // The first chunk grows as needed, so that small tables stay small; later chunks are
        // filled to the brim and get their whole size at once.
        if (chunks.size() > 1) chunks.back()->reserve(full);
    } else if (chunks.back().use_count() > 1) {
        auto own = std::make_shared<Chunk>();
        own->reserve(chunks.size() > 1 ? full : chunks.back()->size() + columns);
        own->assign(chunks.back()->begin(), chunks.back()->end());
        chunks.back() = std::move(own);
    }
    return *chunks.back();
}

// With too little capacity, one range insert lets the vector grow once for the whole row instead
// of once in the middle of it.
void RowStore::appendValues(Chunk& chunk, const Data* values) const {
    // A value after another: the generic range insert costs several times as much for the few
    // values of a row.
    if (chunk.capacity() - chunk.size() < static_cast<std::size_t>(columns)) {
        chunk.insert(chunk.end(), values, values + columns);
        return;
    }
    for (int c = 0; c < columns; ++c) chunk.push_back(values[c]);
}

void RowStore::appendDistinct(const Data* values) {
    if (columns > 0) appendValues(chunkForNextRow(), values);
    // Once `dead` exists, it is kept as long as `stored`.
    if (!dead.empty()) dead.push_back(false);
    ++stored;
    indexCurrent = false;
}

// Capacity only doubles from the current slot count until the load is at most one half. For
// example, 100 live rows from 8 slots gives 256, since 200 > 128. Dead rows get no slot.
void RowStore::ensureIndex() const {
    if (indexCurrent) return;
    indexCurrent = true;
    std::size_t capacity = mask + 1;
    while (static_cast<std::size_t>(size()) * 2 > capacity) capacity *= 2;
    slots.assign(capacity, Slot{0, 0});
    mask = capacity - 1;
    // Stored rows are distinct: each goes to the first free slot of its probe run.
    eachHashed<false>(
        stored, [this](int r) { return row(r); },
        [this](int r, std::uint32_t hash) {
            if (!dead.empty() && dead[static_cast<std::size_t>(r)]) return;
            std::size_t i = freeSlot(row(r), hash);
            slots[i] = Slot{static_cast<std::uint32_t>(r + 1), hash};
        });
}

void RowStore::dropIndex() const {
    indexCurrent = false;
    // Swapping with an empty vector releases the memory, which clear() would keep.
    Slots().swap(slots);
    mask = kInitialSlots - 1;
}

template <typename Append>
bool RowStore::add(const Data* values, Append append) {
    ensureIndex();
    return addHashed(values, rowHash(values), append);
}

// `probe` may replace `hash` with the keyed one, and the slot stores that value. `++stored` turns
// the new row's zero-based number into the slot's row + 1 encoding. With 8 slots, the fifth row
// makes 10 > 8, so the index grows to 16.
template <typename Append>
bool RowStore::addHashed(const Data* values, std::uint32_t hash, Append append) {
    std::size_t i = probe(values, hash);
    if (slots[i].row != 0) return false;
    if (columns > 0) append(chunkForNextRow());
    if (!dead.empty()) dead.push_back(false);
    slots[i] = Slot{static_cast<std::uint32_t>(++stored), hash};
    // Keep the load under one half so that probes stay short.
    if (static_cast<std::size_t>(size()) * 2 > mask + 1) resizeIndex((mask + 1) * 2);
    return true;
}

bool RowStore::insert(const Data* values) {
    return add(values, [&](Chunk& chunk) { appendValues(chunk, values); });
}

bool RowStore::insertMoving(Data* values) {
    ensureIndex();
    return insertMovingHashed(values, rowHash(values));
}

bool RowStore::insertMovingHashed(Data* values, std::uint32_t hash) {
    return addHashed(values, hash, [&](Chunk& chunk) { appendValues(chunk, values); });
}

void RowStore::appendMoving(Data* values) {
    // A value's copy is its move: it owns nothing.
    if (columns > 0) appendValues(chunkForNextRow(), values);
    if (!dead.empty()) dead.push_back(false);
    ++stored;
    indexCurrent = false;
}

// Sized from size(), which still counts repeats, so it is an upper bound. The index is marked
// current so that probe can use it while it fills.
void RowStore::removeRepeats() {
    std::size_t capacity = kInitialSlots;
    while (static_cast<std::size_t>(size()) * 2 > capacity) capacity *= 2;
    Slots(capacity, Slot{0, 0}).swap(slots);
    mask = capacity - 1;
    indexCurrent = true;
    // Rows are indexed in order, so a row whose equal is indexed already repeats an earlier one.
    eachHashed<true>(
        stored, [this](int r) { return row(r); },
        [this](int r, std::uint32_t hash) {
            std::size_t at = static_cast<std::size_t>(r);
            if (!dead.empty() && dead[at]) return;
            std::size_t i = probe(row(r), hash);
            if (slots[i].row == 0) {
                slots[i] = Slot{static_cast<std::uint32_t>(r + 1), hash};
                return;
            }
            // `dead` is created on the first repeat, covering every stored row.
            if (dead.empty()) dead.assign(static_cast<std::size_t>(stored), false);
            dead[at] = true;
            ++removed;
        });
    // The index is dropped before compact(), so compact has no slots to renumber.
    dropIndex();
    compact();
}

// A live row always has its slot, so a miss means the row is absent.
bool RowStore::erase(const Data* values) {
    ensureIndex();
    std::uint32_t hash = rowHash(values);
    std::size_t hole = probe(values, hash);
    if (slots[hole].row == 0) return false;
    if (dead.empty()) dead.assign(static_cast<std::size_t>(stored), false);
    dead[slots[hole].row - 1] = true;
    ++removed;
    // Backward-shift deletion: pull later entries of the probe run into the hole, so that the
    // index needs no tombstones.
    for (std::size_t j = (hole + 1) & mask; slots[j].row != 0; j = (j + 1) & mask) {
        std::size_t want = home(slots[j].hash);
        // An entry at j may fill the hole only if its home does not lie cyclically in (hole, j].
        // With mask 7, hole 6 and j 1, homes 7, 0 and 1 stay put, and homes 2 to 6 move.
        bool movable = hole <= j ? (want <= hole || want > j) : (want <= hole && want > j);
        if (movable) {
            slots[hole] = slots[j];
            hole = j;
        }
    }
    slots[hole] = Slot{0, 0};
    return true;
}

void RowStore::compact() {
    if (removed == 0) return;
    std::size_t width = static_cast<std::size_t>(columns);
    // `renumbered[r]` is the new row number + 1 of old row r, in slot encoding.
    std::vector<std::uint32_t> renumbered(static_cast<std::size_t>(stored), 0);
    bool shared = std::any_of(chunks.begin(), chunks.end(),
                              [](const std::shared_ptr<Chunk>& c) { return c.use_count() > 1; });
    std::size_t out = 0;
    if (shared && width > 0) {
        // Other stores keep the old chunks: copy the live rows into new ones.
        std::vector<std::shared_ptr<Chunk>> old;
        old.swap(chunks);
        std::size_t count = static_cast<std::size_t>(stored);
        // `stored` is reset so that chunkForNextRow places each copied row by its new number,
        // starting from an empty chunk list.
        stored = 0;
        for (std::size_t r = 0; r < count; ++r) {
            if (dead[r]) continue;
            const Data* from = old[r >> chunkShift]->data() + (r & chunkMask) * width;
            Chunk& chunk = chunkForNextRow();
            chunk.insert(chunk.end(), from, from + width);
            ++stored;
            renumbered[r] = static_cast<std::uint32_t>(++out);
        }
    } else {
        // `out` never exceeds r, so a move never overwrites a live row that has not been read yet.
        for (std::size_t r = 0; r < static_cast<std::size_t>(stored); ++r) {
            if (dead[r]) continue;
            if (out != r && width > 0) {
                Data* to = const_cast<Data*>(row(static_cast<int>(out)));
                Data* from = const_cast<Data*>(row(static_cast<int>(r)));
                for (std::size_t c = 0; c < width; ++c) to[c] = std::move(from[c]);
            }
            renumbered[r] = static_cast<std::uint32_t>(++out);
        }
        if (width > 0) {
            // This trims trailing chunks. For example, with shift 12 and 5000 rows left, one full
            // chunk remains plus a second cut to 904 rows.
            std::size_t full = out >> chunkShift;
            std::size_t rest = out & chunkMask;
            chunks.resize(full + (rest > 0 ? 1 : 0));
            if (rest > 0) chunks.back()->resize(rest * width);
        }
    }
    // Rows keep their hashes, so a current index keeps its shape: only the row numbers change.
    // A stale one is rebuilt from the compacted rows when next needed.
    if (indexCurrent) {
        for (Slot& slot : slots) {
            if (slot.row != 0) slot.row = renumbered[slot.row - 1];
        }
    }
    // Every path that sets `removed` also fills `dead`, so the loops above can index it.
    dead.clear();
    stored = static_cast<int>(out);
    removed = 0;
}

void RowStore::keepOnly(const std::vector<int>& kept) {
    // The positions in `kept` count rows of a store with no dead ones.
    assert(removed == 0);
    if (static_cast<int>(kept.size()) == stored) return;
    dead.assign(static_cast<std::size_t>(stored), true);
    for (int r : kept) dead[static_cast<std::size_t>(r)] = false;
    removed = stored - static_cast<int>(kept.size());
    // The index still holds the rows now marked dead, so it is dropped.
    dropIndex();
}

void RowStore::reserve(int rows, bool withIndex) {
    if (rows <= 0) return;
    std::size_t n = static_cast<std::size_t>(rows);
    if (chunks.empty() && columns > 0) {
        chunks.push_back(std::make_shared<Chunk>());
        // Only the first chunk is reserved, capped at one chunk's rows. Later chunks get their
        // full size when created.
        chunks.back()->reserve(std::min(n, chunkMask + 1) * static_cast<std::size_t>(columns));
    }
    // A stale index is sized when it is rebuilt, so only a current one grows here. For example,
    // 1000 rows from 8 slots gives 2048.
    if (!withIndex || !indexCurrent) return;
    std::size_t capacity = mask + 1;
    while (capacity < n * 2) capacity *= 2;
    if (capacity != mask + 1) resizeIndex(capacity);
}

void RowStore::resizeIndex(std::size_t capacity) const {
    assert((capacity & (capacity - 1)) == 0);
    Slots old(capacity, Slot{0, 0});
    old.swap(slots);
    mask = capacity - 1;
    bool crafted = false;
    // Stored hashes are reused unchanged; only the home positions differ under the new mask.
    for (const Slot& slot : old) {
        if (slot.row == 0) continue;
        std::size_t i = home(slot.hash);
        std::size_t steps = 0;
        while (slots[i].row != 0) {
            i = (i + 1) & mask;
            ++steps;
        }
        slots[i] = slot;
        // `walked` comes first, so every walk is counted. The rehash waits until every entry is
        // placed, because it rereads the whole slot array.
        crafted = indexHash.walked(steps) || crafted;
    }
    if (crafted) rehashUnderKey();
}

}  // namespace relam

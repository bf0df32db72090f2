#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "relam/model/data.h"
#include "relam/model/largeblocks.h"
#include "relam/model/lookahead.h"
#include "relam/model/prefetch.h"
#include "relam/model/rowhash.h"

namespace relam {

// The rows of one table as a set: rows laid out value by value in large contiguous chunks, in
// the order they were stored, with an open-addressing hash index over them, so that adding,
// finding and removing a row costs about its width, and reading row i costs the same for any i.
// Chunks spare the copying of a single growing array and never move a stored row.
//
// Invariants: no two live rows are equal; while the index is current, every live row has exactly
// one slot in it, and the slot carries the low half of the row's hash under the index's hash
// (IndexHash: fast, or keyed once crafted rows made probes walk too far). Rows known to be new may
// be appended without the index, which is then rebuilt by the first operation that needs it, so
// a table that is only filled and read never pays for hashing. Removed rows stay in place, marked
// dead, until the next compact(), which closes the gaps without changing the order of the live
// rows. Reading rows by position requires a compact store. A store of width 0 holds at most one
// row, the empty row.
//
// A copy shares the chunks of the original and starts without an index: a chunk is copied only
// when one of the stores that share it changes it, so a copy that only gains rows (a union)
// costs just the new rows.
class RowStore {
  public:
    explicit RowStore(int width);
    RowStore(const RowStore& other);
    RowStore& operator=(const RowStore&) = delete;

    int width() const { return columns; }
    // The number of live rows.
    int size() const { return stored - removed; }
    bool hasGaps() const { return removed > 0; }

    // The values of stored row i (row i of the table when the store is compact); null for a
    // store of width 0.
    const Data* row(int i) const {
        if (columns == 0) return nullptr;
        std::size_t r = static_cast<std::size_t>(i);
        return chunks[r >> chunkShift]->data() +
               (r & chunkMask) * static_cast<std::size_t>(columns);
    }

    // Stores a copy of the width() values at `values` unless an equal row is stored; returns
    // whether it was stored. `values` must not point into this store.
    bool insert(const Data* values);
    // The same, moving the values out of `values` when they are stored.
    bool insertMoving(Data* values);
    // Appends a copy of the width() values at `values`, which the caller knows to differ from
    // every stored row. The index is not kept up: the next operation that needs it rebuilds it
    // whole, so appends must come in runs with no lookup, insert or removal between them. Every
    // caller fills a new result this way and looks it up only once it is complete (an operator
    // appends either all its rows or none); a lookup after each append would make filling a
    // store quadratic.
    void appendDistinct(const Data* values);
    // Whether a row equal to the width() values at `values` is stored.
    bool contains(const Data* values) const;
    // Calls found(i, contains(rowAt(i))) for i = 0, 1, ..., count - 1, in that order. The
    // lookups of the next rows are started ahead, so that a store larger than the caches costs
    // little more per row than a small one. An index this call has to build is freed when it
    // returns: such a batch is an operator's one look at a table, and the memory is better
    // spent on its result.
    template <typename RowAt, typename Found>
    void containsEach(int count, RowAt rowAt, Found found) const;
    // Appends the width() values at `values`, moving them, without looking for an equal row:
    // the fast way to fill a store. Until removeRepeats() the store may hold equal rows, and
    // nothing else may use it.
    void appendMoving(Data* values);
    // Removes every row equal to an earlier one, keeping the order of the others: the store is a
    // set again. Builds an index at the size the rows need, and frees it at the end.
    void removeRepeats();
    // Removes the stored row equal to the values, if any; returns whether there was one.
    bool erase(const Data* values);
    // Closes the gaps that removals left.
    void compact();
    // Removes every row but those at the ascending positions `kept` of this compact store, in
    // place: the rows stay where they are, marked dead, until a compact(). So a store copied
    // from another and cut down this way costs no copy of the rows it keeps.
    void keepOnly(const std::vector<int>& kept);
    // Calls visit(values) for each live row in order, gaps or none.
    template <typename Visit>
    void forEachRow(Visit visit) const {
        for (int r = 0; r < stored; ++r) {
            if (dead.empty() || !dead[static_cast<std::size_t>(r)]) visit(row(r));
        }
    }
    // Makes room for `rows` rows in all, and in the index unless `withIndex` is false.
    void reserve(int rows, bool withIndex = true);
    // Whether the index turned to the keyed hash (crafted rows made its probes walk too far).
    bool usesKeyedHash() const { return indexHash.keyed(); }

  private:
    using Chunk = std::vector<Data, LargeBlockAllocator<Data>>;
    struct Slot {
        std::uint32_t row;   // stored row + 1, or 0 for a free slot
        std::uint32_t hash;  // low half of the row's hash
    };
    using Slots = std::vector<Slot, LargeBlockAllocator<Slot>>;

    // The low half of the hash of the width() values at `values`, under the index's hash.
    std::uint32_t rowHash(const Data* values) const { return indexHash(values, columns); }
    std::size_t home(std::uint32_t hash) const { return hash & mask; }
    // Starts loading the home slot of `hash`.
    void prefetchHome(std::uint32_t hash) const { prefetch(&slots[home(hash)]); }
    // Starts loading the first row of the probe run of `hash` whose hash is alike: the row a
    // lookup will compare with.
    void prefetchCandidate(std::uint32_t hash) const {
        std::uint32_t stored_row = candidate(hash);
        if (stored_row != 0 && columns > 0)
            prefetch(row(static_cast<int>(stored_row - 1)), sizeof(Data) * columns);
    }
    // The first row of the probe run of `hash` whose hash is alike, plus 1; 0 when none is.
    std::uint32_t candidate(std::uint32_t hash) const {
        std::size_t i = home(hash);
        while (slots[i].row != 0 && slots[i].hash != hash) i = (i + 1) & mask;
        return slots[i].row;
    }
    // lookAhead() over the rows rowAt(0), ..., rowAt(count - 1): each row's home slot is asked
    // for early and, `withCandidates`, the row a lookup will compare it with half as early.
    template <bool withCandidates, typename RowAt, typename Visit>
    void eachHashed(int count, RowAt rowAt, Visit visit) const;
    // Stores the values at `values`, whose hash is `hash`, moving them; returns whether they
    // were new.
    bool insertMovingHashed(Data* values, std::uint32_t hash);
    bool equalRow(std::uint32_t stored_row, const Data* values) const;
    // The slot holding a row equal to `values`, or the free slot where it would go. When the
    // walk makes the index turn to the keyed hash, `hash` becomes the row's hash under it.
    std::size_t probe(const Data* values, std::uint32_t& hash) const;
    // The first free slot of the probe run of `hash`, for the values at `values`, known to be
    // absent; `hash` changes as in probe().
    std::size_t freeSlot(const Data* values, std::uint32_t& hash) const;
    // Reports a walk of `steps` slots; rehashes the index under the keyed hash when the walks
    // show crafted rows, and then returns true.
    bool walked(std::size_t steps) const;
    // Places every entry of the index anew under the keyed hash.
    void rehashUnderKey() const;
    template <typename Append>
    bool add(const Data* values, Append append);
    template <typename Append>
    bool addHashed(const Data* values, std::uint32_t hash, Append append);
    // Frees the index; the next operation that needs it rebuilds it.
    void dropIndex() const;
    // The chunk the next row goes to, made this store's own.
    Chunk& chunkForNextRow();
    // Appends a copy of the width() values at `values` to `chunk`.
    void appendValues(Chunk& chunk, const Data* values) const;
    void resizeIndex(std::size_t capacity) const;
    // Rebuilds the index when rows were appended without it.
    void ensureIndex() const;

    int columns;
    int stored = 0;   // rows in the chunks, dead ones included
    int removed = 0;  // dead rows in the chunks
    unsigned chunkShift;
    std::size_t chunkMask;
    // Every chunk but the last holds chunkMask + 1 rows.
    std::vector<std::shared_ptr<Chunk>> chunks;
    std::vector<bool> dead;  // per stored row; empty until the first removal
    // The index is a cache of the rows, rebuilt on demand, so it may change under const.
    mutable bool indexCurrent = true;
    mutable Slots slots;
    mutable std::size_t mask = 0;
    mutable IndexHash indexHash;
};

template <bool withCandidates, typename RowAt, typename Visit>
void RowStore::eachHashed(int count, RowAt rowAt, Visit visit) const {
    auto home = [this](std::uint32_t hash) { prefetchHome(hash); };
    auto candidate = [this](std::uint32_t hash) {
        if (withCandidates) prefetchCandidate(hash);
    };
    lookAheadRehashing(
        count, [&](int i) { return rowHash(rowAt(i)); }, [this] { return indexHash.generation(); },
        home, candidate, NoHint(), visit);
}

template <typename RowAt, typename Found>
void RowStore::containsEach(int count, RowAt rowAt, Found found) const {
    bool built = !indexCurrent;
    ensureIndex();
    eachHashed<true>(count, rowAt, [&](int i, std::uint32_t hash) {
        std::size_t slot = probe(rowAt(i), hash);
        found(i, slots[slot].row != 0);
    });
    if (built) dropIndex();
}

}  // namespace relam

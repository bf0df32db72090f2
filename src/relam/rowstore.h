#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "relam/data.h"

namespace relam {

// The rows of one table as a set: every row's values side by side in one contiguous array, in
// the order rows were stored, with an open-addressing hash index over them, so that adding,
// finding and removing a row costs about its width, and reading row i costs nothing more for a
// large i.
//
// Invariants: no two live rows are equal; every live row has exactly one slot in the index;
// removed rows stay in place, marked dead, until the next compact(), which closes the gaps
// without changing the order of the live rows. Reading rows by position requires a compact
// store. A store of width 0 holds at most one row, the empty row.
class RowStore {
  public:
    explicit RowStore(int width);

    int width() const { return columns; }
    // The number of live rows.
    int size() const { return stored - removed; }
    bool hasGaps() const { return removed > 0; }

    // The values of row i; requires a compact store and 0 <= i < size().
    const Data* row(int i) const {
        return cells.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(columns);
    }

    // Stores a copy of the width() values at `values` unless an equal row is stored; returns
    // whether it was stored.
    bool insert(const Data* values);
    // The same, moving the values out of `values` when they are stored.
    bool insertMoving(Data* values);
    // Whether a row equal to the width() values at `values` is stored.
    bool contains(const Data* values) const { return findSlot(values, hashRow(values)) >= 0; }
    // Removes the stored row equal to the values, if any; returns whether there was one.
    bool erase(const Data* values);
    // Closes the gaps that removals left.
    void compact();
    void reserve(int rows);

    static std::uint64_t hashValues(const Data* values, int count);

  private:
    std::uint64_t hashRow(const Data* values) const { return hashValues(values, columns); }
    bool equalRow(std::uint32_t stored_row, const Data* values) const;
    // The slot holding a row equal to `values`, or -1.
    long findSlot(const Data* values, std::uint64_t hash) const;
    std::size_t home(std::uint64_t hash) const { return static_cast<std::size_t>(hash) & mask; }
    template <typename Copy>
    bool add(const Data* values, Copy copy);
    void rebuildIndex(std::size_t capacity);

    int columns;
    int stored = 0;   // rows in `cells`, dead ones included
    int removed = 0;  // dead rows in `cells`
    std::vector<Data> cells;
    std::vector<std::uint64_t> hashes;  // per stored row
    std::vector<bool> dead;             // per stored row; empty until the first removal
    std::vector<std::uint32_t> slots;   // stored row + 1, or 0 for a free slot
    std::size_t mask = 0;
};

}  // namespace relam

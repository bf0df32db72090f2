#pragma once

#include <cstdint>
#include <vector>

#include "relam/data.h"
#include "relam/table.h"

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

  private:
    static std::uint64_t hashAt(const Data* values, const std::vector<int>& at);
    bool keyEquals(int key, const Data* values, const std::vector<int>& at) const;
    // The slot holding the key equal to the values, or the free slot where it belongs.
    std::size_t slotFor(const Data* values, const std::vector<int>& at, std::uint64_t hash) const;

    const Table& table;
    std::vector<int> positions;
    std::vector<int> rowKey;
    std::vector<int> rowNext;
    std::vector<int> keyFirst;
    std::vector<int> keyLast;
    std::vector<std::uint64_t> keyHash;
    std::vector<std::uint32_t> slots;  // key + 1, or 0 for a free slot
    std::size_t mask = 0;
};

}  // namespace relam

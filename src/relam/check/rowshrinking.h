#pragma once

#include <chrono>
#include <functional>
#include <vector>

// The search for a small sub-database on which a difference still shows: delta debugging over
// the rows of the database's tables.
namespace relam::check {

// A row of a database: the position of its table and its position in the table.
struct RowId {
    int table;
    int row;
};

// A sub-database: the rows it keeps, by table and then by position in the table.
using RowSelection = std::vector<RowId>;

struct ShrinkResult {
    RowSelection rows;
    // Whether no single row of `rows` can be removed with the difference still showing; false
    // when the time ran out first.
    bool minimal = false;
    // The sub-databases tried.
    int tries = 0;
};

// Shrinks the database whose tables hold `tableRows[t]` rows, on which `stillDiffers` holds, to
// a small selection on which it holds too. First the empty database, then the tables (all
// rows of one table kept alone, or removed), then the rows: the selection is cut into parts,
// and a part or the rest without it that still differs is kept, the parts growing finer until
// each is one row (Zeller's ddmin). Ends at `deadline` with the smallest selection found.
// `stillDiffers` is never asked about the whole database.
ShrinkResult shrinkRows(const std::vector<int>& tableRows,
                        const std::function<bool(const RowSelection&)>& stillDiffers,
                        std::chrono::steady_clock::time_point deadline);

}  // namespace relam::check

/*
 * Shrinks a database to a small row selection on which a caller's test still holds, a form of
 * delta debugging. shrinkRows numbers every row as a RowId in table-then-row order and first tries
 * the empty selection. It then hands the rows to Shrinker::byTables and then to byRows. Shrinker
 * wraps the test with a deadline and a try counter. Its `timedOut` flag, once set, makes every
 * later try fail, so each phase stops and keeps the last selection that held.
 */
#include "relam/check/rowshrinking.h"

#include <algorithm>
#include <cstddef>

namespace relam::check {

namespace {

// `rows` cut into `count` parts of nearly equal size, in order.
std::vector<RowSelection> cut(const RowSelection& rows, std::size_t count) {
    // Boundaries fall at size*(i+1)/count, so part sizes differ by at most one. For 5 rows in 2
    // parts, this gives [0,2) and [2,5).
    std::vector<RowSelection> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t end = rows.size() * (i + 1) / count;
        parts.emplace_back(rows.begin() + static_cast<std::ptrdiff_t>(start),
                           rows.begin() + static_cast<std::ptrdiff_t>(end));
        start = end;
    }
    return parts;
}

// Every part but part `left_out`, in order.
RowSelection allBut(const std::vector<RowSelection>& parts, std::size_t left_out) {
    RowSelection rows;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i != left_out) rows.insert(rows.end(), parts[i].begin(), parts[i].end());
    }
    return rows;
}

class Shrinker {
  public:
    Shrinker(const std::function<bool(const RowSelection&)>& stillDiffers,
             std::chrono::steady_clock::time_point deadline)
        : stillDiffers(stillDiffers), deadline(deadline) {}

    // Whether `rows` still differ; false without asking once the time is up, which `timedOut`
    // then tells.
    bool tryOn(const RowSelection& rows) {
        // Once the deadline has passed, every try reports false, so no caller adopts a new
        // selection and its loops wind down.
        if (std::chrono::steady_clock::now() >= deadline) {
            timedOut = true;
            return false;
        }
        ++tries;
        return stillDiffers(rows);
    }

    // Keeps the tables that the difference needs: a table alone, or all but one.
    RowSelection byTables(RowSelection rows) {
        // A new group starts at each change of table, which relies on the rows arriving ordered by
        // table as shrinkRows builds them.
        std::vector<RowSelection> tables;
        for (const RowId& id : rows) {
            if (tables.empty() || tables.back().front().table != id.table) tables.emplace_back();
            tables.back().push_back(id);
        }
        bool changed = true;
        // Each round first tries every table alone and returns the first that holds. Otherwise it
        // drops the first table whose removal still holds and repeats while at least two tables
        // remain.
        while (changed && tables.size() >= 2 && !timedOut) {
            changed = false;
            for (const RowSelection& table : tables) {
                if (tryOn(table)) return table;
            }
            for (std::size_t i = 0; i < tables.size() && !timedOut; ++i) {
                RowSelection rest = allBut(tables, i);
                if (tryOn(rest)) {
                    rows = std::move(rest);
                    tables.erase(tables.begin() + static_cast<std::ptrdiff_t>(i));
                    changed = true;
                    break;
                }
            }
        }
        return rows;
    }

    // ddmin over the rows; returns whether it ended with every single row tried.
    bool byRows(RowSelection& rows) {
        // Finding a piece that holds resets the split to 2 parts. Finding a complement lowers the
        // count by one, but not below 2. When neither holds, the count doubles, up to one row per
        // part. For 4 rows, two halves failing leads to 4 single rows and then to their 3-row
        // complements.
        std::size_t parts = 2;
        while (rows.size() >= 2) {
            parts = std::min(parts, rows.size());
            std::vector<RowSelection> pieces = cut(rows, parts);
            bool found = false;
            for (RowSelection& piece : pieces) {
                if (tryOn(piece)) {
                    rows = std::move(piece);
                    parts = 2;
                    found = true;
                    break;
                }
            }
            // With two parts each one's rest is the other part, tried already.
            for (std::size_t i = 0; !found && parts > 2 && i < pieces.size(); ++i) {
                RowSelection rest = allBut(pieces, i);
                if (tryOn(rest)) {
                    rows = std::move(rest);
                    parts = std::max<std::size_t>(parts - 1, 2);
                    found = true;
                }
            }
            // On timeout the selection is the last one that held, but it is not reported as
            // minimal.
            if (timedOut) return false;
            if (found) continue;
            // When parts already equals the row count, every single row and every one-row removal
            // has failed, so no single row can be dropped.
            if (parts >= rows.size()) break;
            parts = std::min(parts * 2, rows.size());
        }
        return true;
    }

    int tries = 0;
    bool timedOut = false;

  private:
    // Kept as a reference, so the Shrinker must not outlive the function it was given. It lives
    // only inside shrinkRows.
    const std::function<bool(const RowSelection&)>& stillDiffers;
    std::chrono::steady_clock::time_point deadline;
};

}  // namespace

ShrinkResult shrinkRows(const std::vector<int>& tableRows,
                        const std::function<bool(const RowSelection&)>& stillDiffers,
                        std::chrono::steady_clock::time_point deadline) {
    ShrinkResult result;
    for (std::size_t t = 0; t < tableRows.size(); ++t) {
        for (int r = 0; r < tableRows[t]; ++r) result.rows.push_back({static_cast<int>(t), r});
    }
    Shrinker shrinker(stillDiffers, deadline);
    // In both ways of reaching this branch no try has timed out, so the empty selection is
    // reported as minimal.
    if (result.rows.empty() || shrinker.tryOn({})) {
        result.rows.clear();
        result.minimal = !shrinker.timedOut;
        result.tries = shrinker.tries;
        return result;
    }
    // If the empty try hit the deadline, byTables does no work and byRows is skipped, so the whole
    // database comes back as not minimal.
    result.rows = shrinker.byTables(std::move(result.rows));
    result.minimal = !shrinker.timedOut && shrinker.byRows(result.rows);
    result.tries = shrinker.tries;
    return result;
}

}  // namespace relam::check

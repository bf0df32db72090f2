#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "relam/model/table.h"

// Whether an answer's result is the model's, and if not, how they differ.
namespace relam::check {

// The order a result's rows must keep: that of the model's last step, a sort, given by its
// keys as the sort reads them ("status desc, sname").
struct OrderRule {
    std::string keys;
};

// The first kind of difference found, in the order they are looked for.
enum class DifferenceKind {
    None,
    Schema,  // other attribute names
    Rows,    // rows missing from the answer, or extra in it
    Order,   // the same rows, but not in the order of the model's sort
};

// How two results differ. The lists hold at most the `listedRows` asked for; the counts are
// of all of them.
struct Difference {
    DifferenceKind kind = DifferenceKind::None;
    // Schema: the model's attribute names the answer lacks, and the answer's the model lacks.
    std::vector<std::string> missingNames;
    std::vector<std::string> extraNames;
    // Schema: when renaming the answer's attributes gives exactly the model's result, that
    // renaming as rename reads it ("name -> sname"); empty otherwise.
    std::string fixingRename;
    // Rows: the model's rows the answer lacks and the answer's rows the model lacks, each
    // written as a result file writes a row, in their results' order.
    std::vector<std::string> missingRows;
    std::vector<std::string> extraRows;
    std::size_t missingCount = 0;
    std::size_t extraCount = 0;
    // Order: the answer's rows at these positions (from 0) break the order: `laterRow` should
    // come before `earlierRow`. Both written as result files write rows.
    int earlierRow = -1;
    int laterRow = -1;
    std::string earlierText;
    std::string laterText;
};

// Compares the answer's result with the model's. Attributes are matched by name, their order
// ignored; rows are compared as sets, two values being equal when both are numbers of the same
// value ("2.50" and "2.5", as the ordering comparisons and the sort read numbers), when both are
// NULL, or when they are the same text; with an `order`, the answer's rows must also be ordered
// by its keys, ties in any order. `listedRows` caps the rows listed in the difference.
Difference compareResults(const Table& model, const Table& answer,
                          const std::optional<OrderRule>& order, std::size_t listedRows);

// The difference explained in a few lines, each ended by a line end: the schema, or the rows
// missing and extra (lists capped as the difference holds them, with counts), or the order.
std::string explainDifference(const Difference& difference, const std::optional<OrderRule>& order);

// The difference in one line, for a report of many answers ("2 rows missing, 1 extra").
std::string summariseDifference(const Difference& difference);

}  // namespace relam::check

#include "relam/operators/tableaction.h"

#include <unordered_map>
#include <vector>

#include "errors.h"
#include "relam/operators/bags.h"
#include "relam/operators/keyindex.h"
#include "relam/operators/resultnames.h"
#include "relam/operators/schemamismatch.h"

namespace relam {

// The quotient is computed in one pass over each table instead of through the identity
// t1 / t2 = pi_A(t1) - pi_A((pi_A(t1) x t2) - t1), whose product costs |pi_A(t1)| x |t2|; the
// result and the errors are the identity's (only the schema mismatch names divide itself, as the
// operator the user wrote): A is t1's schema minus t2's, the product lines up with t1 attribute
// by attribute (the k-th copy of an entry with its k-th copy), and an A-combination of t1
// qualifies when t1 holds it together with every row of t2.
Table divide(const Table& dividendRows, const Table& divisorRows, bool l) {
    // Bags divide as their sets do: a combination qualifies or not, and is kept once.
    const bool bags = keepsRepeats();
    const Table t1 = bags ? withoutRepeats(dividendRows) : dividendRows;
    const Table t2 = bags ? withoutRepeats(divisorRows) : divisorRows;
    const Attributes& dividend = t1.schema();
    const Attributes& divisor = t2.schema();

    // A: the positions of t1's own attributes; the rest are lined up with t2's.
    std::unordered_map<Attribute, std::vector<int>, AttributeHash> divisor_positions;
    for (int q = 0; q < divisor.getSize(); ++q) divisor_positions[divisor.at(q)].push_back(q);
    std::vector<int> own;
    std::vector<int> shared;         // t1 positions whose entry t2 has, in t1's order
    std::vector<int> divisor_order;  // the t2 position lined up with each of them
    std::unordered_map<Attribute, std::size_t, AttributeHash> copies_seen;
    for (int p = 0; p < dividend.getSize(); ++p) {
        auto found = divisor_positions.find(dividend.at(p));
        if (found == divisor_positions.end()) {
            own.push_back(p);
            continue;
        }
        std::size_t copy = copies_seen[dividend.at(p)]++;
        shared.push_back(p);
        divisor_order.push_back(copy < found->second.size() ? found->second[copy] : -1);
    }

    // The projection onto A is refused first, then the difference's schema check: the product's
    // schema (A, then t2's) must be t1's in another order.
    if (own.empty()) throw errors::projectionRefused();
    bool lined_up = shared.size() == static_cast<std::size_t>(divisor.getSize());
    for (int q : divisor_order) lined_up = lined_up && q >= 0;
    if (!lined_up) throw schemaMismatchOf(errors::signatures::kDivide, "divide", dividend, divisor);

    std::vector<Attribute> quotient_schema;
    for (int p : own) quotient_schema.push_back(dividend.at(p));
    Table result(l ? callName(heads::kDivide, t1.getName(), t2.getName()) : t1.getName(),
                 Attributes(std::move(quotient_schema)));

    // Each row of t1 is one (A-combination, divisor part) pair, all distinct since t1 is a set,
    // so a combination qualifies when it meets as many divisor rows as t2 has.
    KeyIndex combinations(t1, own);
    KeyIndex divisor_rows(t2, divisor_order);
    std::vector<int> met(static_cast<std::size_t>(combinations.keyCount()), 0);
    divisor_rows.findEach(
        t1.getRowNumber(), [&t1](int i) { return t1.rowValues(i); }, shared,
        [&](int i, int key) {
            if (key >= 0) ++met[static_cast<std::size_t>(combinations.keyOfRow(i))];
        });
    std::vector<Data> row(own.size());
    for (int key = 0; key < combinations.keyCount(); ++key) {
        if (met[static_cast<std::size_t>(key)] != t2.getRowNumber()) continue;
        const Data* values = t1.rowValues(combinations.firstRow(key));
        for (std::size_t c = 0; c < own.size(); ++c) row[c] = values[own[c]];
        // Keys are distinct combinations.
        result.addDistinctRow(row.data());
    }
    return result;
}

}  // namespace relam

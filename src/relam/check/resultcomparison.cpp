/*
 * Compares an answer's result table with the model's and turns the difference into text.
 * Attributes are paired by name. If any name is left unpaired, the difference is one of schema,
 * and a small search tries renamings that would make the results equal. Otherwise each row becomes
 * a canonical key, with numbers of equal value sharing a spelling. The two key sets are compared,
 * and each distinct missing or extra row is counted once. Only when the sets agree and an order
 * rule is given is the answer, reordered to the model's columns, checked against a stable sort.
 * explainDifference and summariseDifference read the resulting Difference.
 */
#include "relam/check/resultcomparison.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>

#include "exception.h"
#include "relam/model/decimal.h"
#include "relam/model/keyedhash.h"
#include "relam/operators/tableaction.h"

namespace relam::check {

namespace {

using KeySet = std::unordered_set<std::string, TextHash>;

// Appends to `key` a text that two values share exactly when they compare equal: a number is
// written in one spelling (no sign of zero, no leading or trailing zeros), and each value is
// marked with its kind and length so that no two rows run together alike.
void appendValueKey(const Data& value, std::string& key) {
    // Text values skip this test. So only a non-text value equal to a default Data gets the bare
    // 'N' marker, which needs no length because it carries no characters.
    if (!value.isText() && value == Data()) {
        key.push_back('N');
        return;
    }
    std::string text;
    value.appendTo(text);
    std::string spelled;
    // Any value whose written text reads as a decimal is keyed as a number, text included. A zero
    // of either sign becomes "0", so "-0" and "0" both give "#1:0".
    if (std::optional<Decimal> number = readDecimal(text)) {
        key.push_back('#');
        if (!number->isZero()) {
            if (number->negative) spelled.push_back('-');
            spelled.append(number->integer.data(), number->integer.size());
            if (!number->fraction.empty()) {
                spelled.push_back('.');
                spelled.append(number->fraction.data(), number->fraction.size());
            }
        } else {
            spelled = "0";
        }
    } else {
        key.push_back('t');
        spelled = std::move(text);
    }
    // The length prefix keeps neighbouring values apart: ("ab","c") gives "t2:abt1:c" while
    // ("a","bc") gives "t1:at2:bc".
    key += std::to_string(spelled.size());
    key.push_back(':');
    key += spelled;
}

// The row's values at `columns`, in that order, as one key.
std::string rowKey(const Data* values, const std::vector<int>& columns) {
    std::string key;
    for (int column : columns) appendValueKey(values[column], key);
    return key;
}

// Written for display only, as appendTo writes each value and joined by ", ". Unlike rowKey,
// numbers keep their own spelling here.
std::string rowText(const Data* values, const std::vector<int>& columns) {
    std::string text;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) text += ", ";
        values[columns[i]].appendTo(text);
    }
    return text;
}

// The identity mapping 0..n-1, used where a table is read in its own column order.
std::vector<int> allColumns(const Table& table) {
    std::vector<int> columns(static_cast<std::size_t>(table.getColumnNumber()));
    for (std::size_t i = 0; i < columns.size(); ++i) columns[i] = static_cast<int>(i);
    return columns;
}

// For each of the model's attributes, the position of the answer's attribute of its name (the
// first one not taken, when names repeat), or -1 when the answer lacks it. Fills the names that
// either side lacks.
std::vector<int> matchNames(const Attributes& model, const Attributes& answer, Difference& d) {
    // Marking answer attributes as taken pairs duplicate names in order. A model with (a, a)
    // against an answer with (a) gives positions [0, -1] and lists 'a' once as missing.
    std::vector<bool> taken(static_cast<std::size_t>(answer.getSize()), false);
    std::vector<int> positions;
    for (const Attribute& attribute : model.entries()) {
        int found = -1;
        for (int i = 0; i < answer.getSize(); ++i) {
            if (!taken[static_cast<std::size_t>(i)] &&
                answer.at(i).getSecond() == attribute.getSecond()) {
                found = i;
                break;
            }
        }
        if (found < 0) {
            d.missingNames.push_back(attribute.getSecond());
        } else {
            taken[static_cast<std::size_t>(found)] = true;
        }
        positions.push_back(found);
    }
    // Whatever no model attribute claimed is extra. Both name lists are therefore empty exactly
    // when every attribute on each side has a partner.
    for (int i = 0; i < answer.getSize(); ++i) {
        if (!taken[static_cast<std::size_t>(i)]) d.extraNames.push_back(answer.at(i).getSecond());
    }
    return positions;
}

// Rows with the same key collapse, so multiplicity is ignored: a row twice in the model and once
// in the answer counts as present.
KeySet keysOf(const Table& table, const std::vector<int>& columns) {
    KeySet keys;
    keys.reserve(static_cast<std::size_t>(table.getRowNumber()));
    for (int r = 0; r < table.getRowNumber(); ++r) keys.insert(rowKey(table.rowValues(r), columns));
    return keys;
}

// The rows of `table` whose keys `other` lacks, each counted once however many rows share its
// key, the first `listed` of them written out.
void rowsNotIn(const Table& table, const std::vector<int>& columns, const KeySet& other,
               std::size_t listed, std::vector<std::string>& rows, std::size_t& count) {
    KeySet counted;
    for (int r = 0; r < table.getRowNumber(); ++r) {
        const Data* values = table.rowValues(r);
        std::string key = rowKey(values, columns);
        // The short-circuit means a key enters `counted` only when `other` lacks it. A repeated
        // missing row is then skipped on its second appearance.
        if (other.count(key) != 0 || !counted.insert(std::move(key)).second) continue;
        // Only the first `listed` rows are written out, but counting goes on. A cap of 0 makes
        // this a pure count.
        if (count < listed) rows.push_back(rowText(values, columns));
        ++count;
    }
}

// The answer with its attributes in the model's order, under the model's names.
Table inModelOrder(const Table& model, const Table& answer, const std::vector<int>& positions) {
    // The result takes the model's schema, and positions[c] names the answer column that fills
    // model column c. Names and column order both follow the model, as checkOrder's sort keys
    // need.
    Table ordered(answer.getName(), model.schema());
    std::vector<Data> row(positions.size());
    for (int r = 0; r < answer.getRowNumber(); ++r) {
        const Data* values = answer.rowValues(r);
        for (std::size_t c = 0; c < positions.size(); ++c) row[c] = values[positions[c]];
        ordered.addRow(row.data());
    }
    return ordered;
}

// Uses Data's own != over a's column count, not the canonical key. Here it only ever compares the
// answer with its own sorted copy, so the values are identical.
bool sameRows(const Table& a, const Table& b, int ra, int rb) {
    const Data* x = a.rowValues(ra);
    const Data* y = b.rowValues(rb);
    for (int c = 0; c < a.getColumnNumber(); ++c) {
        if (x[c] != y[c]) return false;
    }
    return true;
}

// Finds the first place where `answer` (already in the model's attribute order) is not ordered
// by the rule: the sort is stable, so a result that is ordered comes out of it unchanged.
void checkOrder(const Table& answer, const OrderRule& order, Difference& d) {
    // The first index i where the answer and its sorted copy disagree is out of place. The later
    // answer row j equal to sorted row i is the one that should have come first. For answer
    // (3),(1),(2) sorted ascending, i=0 and j=1, giving "row 2 should come before row 1". If no
    // violation is found, kind stays None.
    Table sorted = sort(answer, order.keys);
    int rows = answer.getRowNumber();
    for (int i = 0; i < rows; ++i) {
        if (sameRows(answer, sorted, i, i)) continue;
        for (int j = i + 1; j < rows; ++j) {
            if (!sameRows(answer, sorted, j, i)) continue;
            std::vector<int> columns = allColumns(answer);
            d.kind = DifferenceKind::Order;
            d.earlierRow = i;
            d.laterRow = j;
            d.earlierText = rowText(answer.rowValues(i), columns);
            d.laterText = rowText(answer.rowValues(j), columns);
            return;
        }
    }
}

// The answer's keys are built through `positions`, so its column order does not matter. Order is
// only examined once both row sets agree, which is why Rows takes precedence over Order.
Difference compareRows(const Table& model, const Table& answer, const std::vector<int>& positions,
                       const std::optional<OrderRule>& order, std::size_t listedRows) {
    Difference d;
    std::vector<int> modelColumns = allColumns(model);
    KeySet modelKeys = keysOf(model, modelColumns);
    KeySet answerKeys = keysOf(answer, positions);
    rowsNotIn(model, modelColumns, answerKeys, listedRows, d.missingRows, d.missingCount);
    rowsNotIn(answer, positions, modelKeys, listedRows, d.extraRows, d.extraCount);
    if (d.missingCount > 0 || d.extraCount > 0) {
        d.kind = DifferenceKind::Rows;
    } else if (order) {
        checkOrder(inModelOrder(model, answer, positions), *order, d);
    }
    return d;
}

// The answer's table under other names: `names[i]` for its attribute i.
Table renamed(const Table& answer, const std::vector<std::string>& names) {
    std::vector<Attribute> entries;
    for (int i = 0; i < answer.getColumnNumber(); ++i) {
        entries.emplace_back(answer.schema().at(i).getFirst(), names[static_cast<std::size_t>(i)]);
    }
    Table table(answer.getName(), Attributes(std::move(entries)));
    std::vector<int> all(static_cast<std::size_t>(answer.getRowNumber()));
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
    table.shareRowsAt(answer, all);
    return table;
}

// The renaming of the answer's extra attributes to the model's missing ones that makes the two
// results the same, trying first the pairing in the schemas' orders and then, for a few names,
// every other pairing; empty when none does.
std::string findFixingRename(const Table& model, const Table& answer, const Difference& d,
                             const std::optional<OrderRule>& order) {
    // With at most 4 names, no more than 4! = 24 pairings are tried.
    constexpr std::size_t kMostNamesPaired = 4;
    std::size_t count = d.extraNames.size();
    // A renaming can only account for the difference when extra and missing names pair one to one
    // and the column counts match.
    if (count == 0 || count != d.missingNames.size() ||
        model.getColumnNumber() != answer.getColumnNumber() || count > kMostNamesPaired) {
        return "";
    }
    // The answer's attributes that are extra, in its order, and the model's that are missing.
    std::vector<int> extraAt;
    std::vector<int> missingAt;
    Difference unused;
    // missingAt holds model indexes in the model's order, and extraAt holds answer indexes in the
    // answer's order. pairing[i] picks which extra attribute receives the i-th missing name.
    std::vector<int> positions = matchNames(model.schema(), answer.schema(), unused);
    std::vector<bool> matched(static_cast<std::size_t>(answer.getColumnNumber()), false);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (positions[i] < 0) {
            missingAt.push_back(static_cast<int>(i));
        } else {
            matched[static_cast<std::size_t>(positions[i])] = true;
        }
    }
    for (int i = 0; i < answer.getColumnNumber(); ++i) {
        if (!matched[static_cast<std::size_t>(i)]) extraAt.push_back(i);
    }
    // The identity permutation, tried first, pairs the schemas in order. next_permutation then
    // walks the remaining pairings in lexicographic order until it wraps. For model (sid, sname)
    // and answer (sid, name), the single pairing yields "name -> sname".
    std::vector<std::size_t> pairing(count);
    for (std::size_t i = 0; i < count; ++i) pairing[i] = i;
    do {
        // Names are rebuilt from the answer on every pass, so one pairing's renames never carry
        // into the next.
        std::vector<std::string> names;
        for (const Attribute& attribute : answer.schema().entries())
            names.push_back(attribute.getSecond());
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t column = static_cast<std::size_t>(extraAt[pairing[i]]);
            std::string wanted = model.schema().at(missingAt[i]).getSecond();
            if (!text.empty()) text += ", ";
            text += names[column] + " -> " + wanted;
            names[column] = wanted;
        }
        Table candidate = renamed(answer, names);
        Difference ignored;
        std::vector<int> at = matchNames(model.schema(), candidate.schema(), ignored);
        // A cap of 0 lists no rows, since only the kind matters here. The rename is accepted only
        // if the rows match and, given a rule, so does the order.
        if (compareRows(model, candidate, at, order, 0).kind == DifferenceKind::None) return text;
    } while (std::next_permutation(pairing.begin(), pairing.end()));
    return "";
}

// Yields, for example, "1 row missing" or "3 rows missing".
std::string plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string quotedList(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += ", ";
        text += "'" + names[i] + "'";
    }
    return text;
}

// When fewer rows were written out than counted, the rest are summarised. A count of 5 with 2
// listed ends with "  ... and 3 more".
void listRows(std::string& text, const char* title, const std::vector<std::string>& rows,
              std::size_t count) {
    if (count == 0) return;
    text += std::string(title) + " (" + std::to_string(count) + "):\n";
    for (const std::string& row : rows) text += "  " + row + "\n";
    if (count > rows.size()) text += "  ... and " + std::to_string(count - rows.size()) + " more\n";
}

}  // namespace

// A schema difference returns before any row is compared, since rows cannot be aligned without a
// pairing for every attribute.
Difference compareResults(const Table& model, const Table& answer,
                          const std::optional<OrderRule>& order, std::size_t listedRows) {
    Difference d;
    std::vector<int> positions = matchNames(model.schema(), answer.schema(), d);
    if (!d.missingNames.empty() || !d.extraNames.empty()) {
        d.kind = DifferenceKind::Schema;
        d.fixingRename = findFixingRename(model, answer, d, order);
        return d;
    }
    return compareRows(model, answer, positions, order, listedRows);
}

std::string explainDifference(const Difference& d, const std::optional<OrderRule>& order) {
    std::string text;
    switch (d.kind) {
        case DifferenceKind::None:
            return "The answer gives the model's result.\n";
        case DifferenceKind::Schema:
            text = "The answer's attributes differ from the model's.\n";
            if (!d.missingNames.empty()) {
                text += "Missing attributes: " + quotedList(d.missingNames) + "\n";
            }
            if (!d.extraNames.empty())
                text += "Extra attributes: " + quotedList(d.extraNames) + "\n";
            if (!d.fixingRename.empty()) {
                text += "Only the names differ: rename[" + d.fixingRename +
                        "] gives the model's result.\n";
            }
            return text;
        case DifferenceKind::Rows:
            text = "The answer's rows differ from the model's: " +
                   plural(d.missingCount, "row missing", "rows missing") + ", " +
                   plural(d.extraCount, "row extra", "rows extra") + ".\n";
            listRows(text, "Missing from the answer", d.missingRows, d.missingCount);
            listRows(text, "Extra in the answer", d.extraRows, d.extraCount);
            return text;
        case DifferenceKind::Order:
            // Row positions are stored from 0 and shown from 1, with the later row named first
            // because it should move up.
            text = "The answer has the model's rows in another order: its row " +
                   std::to_string(d.laterRow + 1) + " (" + d.laterText +
                   ") should come before its row " + std::to_string(d.earlierRow + 1) + " (" +
                   d.earlierText + ")";
            if (order) text += ", as sort[" + order->keys + "] orders them";
            return text + ".\n";
    }
    return text;
}

std::string summariseDifference(const Difference& d) {
    switch (d.kind) {
        case DifferenceKind::None:
            return "";
        case DifferenceKind::Schema: {
            std::string text = "other attributes:";
            if (!d.missingNames.empty()) text += " missing " + quotedList(d.missingNames);
            // The comma appears only when both lists are present, as in "other attributes: missing
            // 'a', extra 'b'".
            if (!d.missingNames.empty() && !d.extraNames.empty()) text += ",";
            if (!d.extraNames.empty()) text += " extra " + quotedList(d.extraNames);
            if (!d.fixingRename.empty()) text += " (rename[" + d.fixingRename + "] fixes it)";
            return text;
        }
        case DifferenceKind::Rows:
            return plural(d.missingCount, "row missing", "rows missing") + ", " +
                   plural(d.extraCount, "row extra", "rows extra");
        case DifferenceKind::Order:
            return "wrong order: row " + std::to_string(d.laterRow + 1) +
                   " should come before row " + std::to_string(d.earlierRow + 1);
    }
    return "";
}

}  // namespace relam::check

#include "relam/operators/sorting.h"

#include <optional>
#include <string_view>

#include "exception.h"
#include "relam/decimal.h"
#include "relam/operators/parameterlist.h"
#include "relam/tableaction.h"

namespace relam {

namespace {

const char* const kSortSignature = "Table sort(const Table&, std::string, bool = true)";

Exception sortError(const std::string& reason) {
    return Exception("TableAction", kSortSignature, reason);
}

// Whether `text` ends in a blank and then `word`; then `text` loses both, and the blanks
// before them.
bool dropLastWord(std::string& text, std::string_view word) {
    if (text.size() <= word.size()) return false;
    std::size_t at = text.size() - word.size();
    char before = text[at - 1];
    if (text.compare(at, word.size(), word) != 0 || (before != ' ' && before != '\t')) return false;
    text = std::string(trimBlanks(std::string_view(text).substr(0, at)));
    return true;
}

// The values of one key column with what sorting asks of them read once: whether each is
// NULL, and the number it spells, if any.
struct KeyColumn {
    int position;
    bool descending;
    std::vector<std::optional<Decimal>> numbers;
    std::vector<bool> nulls;
};

// Orders two values as the conditions do: as numbers when both are, else by their bytes;
// NULL comes before every value.
int compareValues(const KeyColumn& key, const Data& a, const Data& b, std::size_t i,
                  std::size_t j) {
    bool aNull = key.nulls[i];
    bool bNull = key.nulls[j];
    if (aNull || bNull) return aNull == bNull ? 0 : (aNull ? -1 : 1);
    if (key.numbers[i] && key.numbers[j]) return compareDecimals(*key.numbers[i], *key.numbers[j]);
    int order = a.textValue().compare(b.textValue());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// A stable merge sort of `order`. Values that mix numbers and texts can make "less" circular
// (2 < 10 as numbers, "10" < "1a" < "2" as bytes), which no order satisfies and which leaves
// std::stable_sort's behaviour undefined; merging only ever takes the head of one of two
// runs, so whatever `less` answers, every row comes out exactly once.
template <typename Less>
void mergeSort(std::vector<int>& order, Less less) {
    std::vector<int> buffer(order.size());
    for (std::size_t width = 1; width < order.size(); width *= 2) {
        for (std::size_t lo = 0; lo < order.size(); lo += 2 * width) {
            std::size_t mid = std::min(lo + width, order.size());
            std::size_t hi = std::min(lo + 2 * width, order.size());
            std::size_t a = lo;
            std::size_t b = mid;
            std::size_t out = lo;
            while (a < mid && b < hi) {
                // The left run wins ties: that keeps equal rows in their order.
                buffer[out++] = less(order[b], order[a]) ? order[b++] : order[a++];
            }
            while (a < mid) buffer[out++] = order[a++];
            while (b < hi) buffer[out++] = order[b++];
        }
        order.swap(buffer);
    }
}

}  // namespace

std::vector<SortKey> readSortKeys(const std::string& parameter) {
    std::vector<std::string> items = listItems(parameter);
    if (items.empty()) throw sortError("No sort key given!");
    std::vector<SortKey> keys;
    for (std::string& item : items) {
        SortKey key;
        if (dropLastWord(item, "desc")) {
            key.descending = true;
        } else {
            dropLastWord(item, "asc");
        }
        if (item.empty()) throw sortError("Empty sort key in: '" + parameter + "'!");
        key.name = std::move(item);
        keys.push_back(std::move(key));
    }
    return keys;
}

Table sort(const Table& t, std::string parameter, bool) {
    std::vector<SortKey> keys = readSortKeys(parameter);
    NameIndex names(t.schema());
    int n = t.getRowNumber();
    std::vector<KeyColumn> columns;
    for (const SortKey& key : keys) {
        KeyColumn column{
            attributePosition(names, key.name, kSortSignature), key.descending, {}, {}};
        column.numbers.reserve(static_cast<std::size_t>(n));
        column.nulls.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // The views point into the table's rows, which stay in place while it is sorted.
            const Data& v = t.rowValues(i)[column.position];
            column.nulls.push_back(isNull(v));
            column.numbers.push_back(v.isText() ? readDecimal(v.textValue()) : std::nullopt);
        }
        columns.push_back(std::move(column));
    }

    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    mergeSort(order, [&](int i, int j) {
        const Data* a = t.rowValues(i);
        const Data* b = t.rowValues(j);
        for (const KeyColumn& key : columns) {
            int c = compareValues(key, a[key.position], b[key.position],
                                  static_cast<std::size_t>(i), static_cast<std::size_t>(j));
            if (c != 0) return key.descending ? c > 0 : c < 0;
        }
        return false;
    });

    // The rows are t's, so they are distinct already.
    Table result(t.getName(), t.schema());
    result.reserveRows(n, false);
    for (int i : order) result.addDistinctRow(t.rowValues(i));
    return result;
}

}  // namespace relam

#include "relam/operators/sorting.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "errors.h"
#include "relam/model/decimal.h"
#include "relam/model/prefetch.h"
#include "relam/operators/keyorder.h"
#include "relam/operators/nullvalue.h"
#include "relam/operators/parameterlist.h"
#include "relam/operators/tableaction.h"

namespace relam {

namespace {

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

// What sorting asks of one value, read once before sorting, so that most comparisons need
// neither the row nor the text.
struct SortValue {
    enum Kind : std::uint8_t { Null, Number, Text };
    Kind kind = Null;
    // A number times 10^scale, when every number of its column fits that way (see KeyColumn).
    std::int64_t scaled = 0;
    // The first eight bytes of the text, big-endian, zero-padded: ordered as the texts are
    // wherever they differ.
    std::uint64_t prefix = 0;
};

// One sort key, with the values of its attribute read as SortValues.
struct KeyColumn {
    int position;
    bool descending;
    // Whether every number of the column is held exactly in SortValue::scaled, with one scale.
    bool scaledExactly;
    std::vector<SortValue> values;
    // The first row whose value is a number, and the first whose value is a text that is not
    // one; -1 for none. With both, the column's values are ordered as texts where they meet.
    int firstNumberRow = -1;
    int firstTextRow = -1;
};

std::uint64_t prefixOf(std::string_view text) {
    std::uint64_t prefix = 0;
    for (std::size_t k = 0; k < 8; ++k) {
        unsigned char c = k < text.size() ? static_cast<unsigned char>(text[k]) : 0;
        prefix = (prefix << 8) | c;
    }
    return prefix;
}

KeyColumn readKeyColumn(const Table& t, int position, bool descending) {
    int n = t.getRowNumber();
    // 18 digits always fit an int64.
    std::size_t integerDigits = 0;
    std::size_t fractionDigits = 0;
    for (int i = 0; i < n; ++i) {
        const Data& v = t.rowValues(i)[position];
        if (!v.isText()) continue;
        if (std::optional<Decimal> d = readDecimal(v.textValue())) {
            integerDigits = std::max(integerDigits, d->integer.size());
            fractionDigits = std::max(fractionDigits, d->fraction.size());
        }
    }
    KeyColumn column{position, descending, integerDigits + fractionDigits <= 18, {}};
    column.values.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const Data& v = t.rowValues(i)[position];
        SortValue& value = column.values[static_cast<std::size_t>(i)];
        if (isNull(v)) continue;
        std::string_view text = v.textValue();
        value.prefix = prefixOf(text);
        std::optional<Decimal> d = v.isText() ? readDecimal(text) : std::nullopt;
        value.kind = d ? SortValue::Number : SortValue::Text;
        int& first = d ? column.firstNumberRow : column.firstTextRow;
        if (first < 0) first = i;
        if (!d || !column.scaledExactly) continue;
        std::int64_t scaled = 0;
        for (char c : d->integer) scaled = scaled * 10 + (c - '0');
        for (std::size_t k = 0; k < fractionDigits; ++k)
            scaled = scaled * 10 + (k < d->fraction.size() ? d->fraction[k] - '0' : 0);
        value.scaled = d->negative ? -scaled : scaled;
    }
    return column;
}

void warnOfTextOrdering(const Table& t, const KeyColumn& column) {
    if (column.firstNumberRow < 0 || column.firstTextRow < 0) return;
    const std::string& name = t.schema().at(column.position).getSecond();
    errors::warnComparedAsText("sort",
                               {t.rowValues(column.firstTextRow)[column.position].textValue(), name,
                                column.firstTextRow + 1},
                               {t.rowValues(column.firstNumberRow)[column.position].textValue(),
                                name, column.firstNumberRow + 1});
}

int sign(int order) {
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Orders the values of rows i and j as the conditions do: as numbers when both are, else by
// their bytes; NULL comes before every value.
int compareValues(const Table& t, const KeyColumn& key, const SortValue& a, const SortValue& b,
                  int i, int j) {
    if (a.kind == SortValue::Null || b.kind == SortValue::Null)
        return a.kind == b.kind ? 0 : (a.kind == SortValue::Null ? -1 : 1);
    bool numbers = a.kind == SortValue::Number && b.kind == SortValue::Number;
    if (numbers && key.scaledExactly)
        return a.scaled < b.scaled ? -1 : (a.scaled > b.scaled ? 1 : 0);
    if (!numbers && a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
    std::string_view x = t.rowValues(i)[key.position].textValue();
    std::string_view y = t.rowValues(j)[key.position].textValue();
    if (numbers) return compareDecimals(*readDecimal(x), *readDecimal(y));
    return sign(x.compare(y));
}

// A row to sort, with its first key's value at hand.
struct SortItem {
    SortValue first;
    int row;
};

// A stable sort: insertion sorts of short runs, then merges. Values that mix numbers and texts
// can make "less" circular (2 < 10 as numbers, "10" < "1a" < "2" as bytes), which no order
// satisfies and which leaves std::stable_sort's behaviour undefined. Here every step only
// moves items within their run or takes the head of one of two runs, so whatever `less`
// answers, every item comes out exactly once.
template <typename T, typename Less>
void stableSort(std::vector<T>& items, Less less) {
    constexpr std::size_t kRun = 16;
    std::size_t n = items.size();
    for (std::size_t lo = 0; lo < n; lo += kRun) {
        std::size_t hi = std::min(lo + kRun, n);
        for (std::size_t k = lo + 1; k < hi; ++k) {
            T item = items[k];
            std::size_t at = k;
            for (; at > lo && less(item, items[at - 1]); --at) items[at] = items[at - 1];
            items[at] = item;
        }
    }
    std::vector<T> buffer(n);
    for (std::size_t width = kRun; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            std::size_t mid = std::min(lo + width, n);
            std::size_t hi = std::min(lo + 2 * width, n);
            std::size_t a = lo;
            std::size_t b = mid;
            std::size_t out = lo;
            while (a < mid && b < hi) {
                // The left run wins ties: that keeps equal rows in their order.
                buffer[out++] = less(items[b], items[a]) ? items[b++] : items[a++];
            }
            while (a < mid) buffer[out++] = items[a++];
            while (b < hi) buffer[out++] = items[b++];
        }
        items.swap(buffer);
    }
}

// The order of rows when a key column mixes numbers and texts: values compared pair by pair,
// as SortValues, by the merge sort above that survives a circular "less". Warns of each such
// column.
KeyBuffer<std::uint32_t> orderComparingValues(const Table& t,
                                              const std::vector<std::pair<int, bool>>& keys) {
    std::vector<KeyColumn> columns;
    for (const auto& [position, descending] : keys) {
        columns.push_back(readKeyColumn(t, position, descending));
        warnOfTextOrdering(t, columns.back());
    }
    int n = t.getRowNumber();
    std::vector<SortItem> items(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        items[static_cast<std::size_t>(i)] = {columns[0].values[static_cast<std::size_t>(i)], i};
    stableSort(items, [&](const SortItem& a, const SortItem& b) {
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const KeyColumn& key = columns[k];
            const SortValue& x = k == 0 ? a.first : key.values[static_cast<std::size_t>(a.row)];
            const SortValue& y = k == 0 ? b.first : key.values[static_cast<std::size_t>(b.row)];
            int c = compareValues(t, key, x, y, a.row, b.row);
            if (c != 0) return key.descending ? c > 0 : c < 0;
        }
        return false;
    });
    KeyBuffer<std::uint32_t> order;
    order.reserve(items.size());
    for (const SortItem& item : items) order.push_back(static_cast<std::uint32_t>(item.row));
    return order;
}

// Normalized keys: one unsigned number per row whose order is the column's order, direction
// included, so that rows are sorted without a comparison of values (see keyorder.h).
using NormalizedKeys = KeyBuffer<std::uint64_t>;

// Where NULL goes among the keys of rows: below every value ascending; the complement of every
// key turns the order around.
constexpr std::uint64_t kNullKey = 0;

void turnAround(NormalizedKeys& keys, bool descending) {
    if (!descending) return;
    for (std::uint64_t& key : keys) key = ~key;
}

// The dense ranks of the values of the rows in `ranked` (NULL rows left out) as keys: 1 for the
// least, the same rank for values that `compare` finds equal. `compare` must be an order.
template <typename Compare>
NormalizedKeys ranksOf(int n, KeyBuffer<std::uint32_t> ranked, Compare compare) {
    std::sort(ranked.begin(), ranked.end(),
              [&](std::uint32_t i, std::uint32_t j) { return compare(i, j) < 0; });
    NormalizedKeys keys(static_cast<std::size_t>(n), kNullKey);
    std::uint64_t rank = 0;
    for (std::size_t k = 0; k < ranked.size(); ++k) {
        if (k == 0 || compare(ranked[k - 1], ranked[k]) != 0) ++rank;
        keys[ranked[k]] = rank;
    }
    return keys;
}

// The keys of a column of NULLs and texts (a value that is not a text is the empty text): the
// texts ranked by their bytes. Texts of up to eight bytes are ordered by their first eight
// bytes, zero-padded, and then their length (where the padded bytes are alike, the shorter is
// the start of the longer), so they are radix sorted as such pairs; only longer texts that are
// alike in their first eight bytes are compared whole.
NormalizedKeys textKeys(const Table& t, int position) {
    int n = t.getRowNumber();
    constexpr std::uint64_t kLong = 9;
    KeyBuffer<std::uint32_t> rows;
    std::vector<NormalizedKeys> pairs(2);
    for (int i = 0; i < n; ++i) {
        const Data& v = t.rowValues(i)[position];
        if (isNull(v)) continue;
        std::string_view text = v.textValue();
        rows.push_back(static_cast<std::uint32_t>(i));
        pairs[0].push_back(prefixOf(text));
        pairs[1].push_back(std::min<std::uint64_t>(text.size(), kLong));
    }
    // The pairs in the rows' order, for the walk below: orderByKeys takes its columns.
    std::vector<NormalizedKeys> columns = pairs;
    KeyBuffer<std::uint32_t> sorted =
        orderByKeys(std::move(columns), static_cast<std::uint32_t>(rows.size()));

    auto text = [&](std::uint32_t at) {
        return t.rowValues(static_cast<int>(rows[at]))[position].textValue();
    };
    auto sameStart = [&](std::uint32_t a, std::uint32_t b) {
        return pairs[0][a] == pairs[0][b] && pairs[1][a] == pairs[1][b];
    };
    NormalizedKeys keys(static_cast<std::size_t>(n), kNullKey);
    std::uint64_t rank = 0;
    for (std::size_t first = 0; first < sorted.size();) {
        std::size_t last = first + 1;
        while (last < sorted.size() && sameStart(sorted[first], sorted[last])) ++last;
        bool whole = pairs[1][sorted[first]] == kLong;
        if (whole && last - first > 1) {
            std::sort(sorted.begin() + static_cast<std::ptrdiff_t>(first),
                      sorted.begin() + static_cast<std::ptrdiff_t>(last),
                      [&](std::uint32_t a, std::uint32_t b) { return text(a) < text(b); });
        }
        for (std::size_t k = first; k < last; ++k) {
            if (k == first || (whole && text(sorted[k - 1]) != text(sorted[k]))) ++rank;
            keys[rows[sorted[k]]] = rank;
        }
        first = last;
    }
    return keys;
}

// The keys of a column of NULLs and numbers too long to be scaled into 64 bits: the numbers
// ranked by their exact values.
NormalizedKeys longNumberKeys(const Table& t, int position) {
    int n = t.getRowNumber();
    std::vector<Decimal> numbers(static_cast<std::size_t>(n));
    KeyBuffer<std::uint32_t> ranked;
    for (int i = 0; i < n; ++i) {
        const Data& v = t.rowValues(i)[position];
        if (isNull(v)) continue;
        numbers[static_cast<std::size_t>(i)] = *readDecimal(v.textValue());
        ranked.push_back(static_cast<std::uint32_t>(i));
    }
    return ranksOf(n, std::move(ranked), [&](std::uint32_t i, std::uint32_t j) {
        return compareDecimals(numbers[i], numbers[j]);
    });
}

// Reads the normalized keys of one key column, a row at a time, so that every key column is
// read in one walk over the rows.
class KeyReader {
  public:
    KeyReader(int position, bool descending, int rows)
        : position(position),
          descending(descending),
          rows(rows),
          nullKey(kNullKey ^ direction()),
          flip((std::uint64_t{1} << 63) ^ direction()),
          keys(static_cast<std::size_t>(rows)) {}

    // Reads the value of the row `i`; returns false once the column has shown both numbers and
    // texts, which no keys can order (see stableSort).
    bool read(int i, const Data* row) {
        const Data& v = row[position];
        std::size_t at = static_cast<std::size_t>(i);
        std::optional<Decimal> d =
            v.isText() ? readDecimal(v.textValue()) : std::optional<Decimal>();
        keys[at] = nullKey;
        if (!d) {
            if (isNull(v)) return true;
            texts = true;
            return !numbers;
        }
        numbers = true;
        std::size_t fraction = d->fraction.size();
        integerDigits = std::max(integerDigits, d->integer.size());
        scale = std::max(scale, fraction);
        if (d->integer.size() + fraction > 18) return !texts;
        std::int64_t digits = 0;
        for (char c : d->integer) digits = digits * 10 + (c - '0');
        for (char c : d->fraction) digits = digits * 10 + (c - '0');
        keys[at] = static_cast<std::uint64_t>(d->negative ? -digits : digits) ^ flip;
        if (fraction > 0) {
            fractionDigits.resize(static_cast<std::size_t>(rows));
            fractionDigits[at] = static_cast<std::uint8_t>(fraction);
        }
        return !texts;
    }

    // The keys, once every row is read.
    NormalizedKeys finish(const Table& t) {
        if (texts) {
            keys = textKeys(t, position);
            turnAround(keys, descending);
        } else if (integerDigits + scale > 18) {
            keys = longNumberKeys(t, position);
            turnAround(keys, descending);
        } else if (scale > 0) {
            std::int64_t powers[19] = {1};
            for (std::size_t k = 1; k < 19; ++k) powers[k] = powers[k - 1] * 10;
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (keys[i] == nullKey) continue;
                std::int64_t digits = static_cast<std::int64_t>(keys[i] ^ flip);
                keys[i] =
                    static_cast<std::uint64_t>(digits * powers[scale - fractionDigits[i]]) ^ flip;
            }
        }
        return std::move(keys);
    }

  private:
    std::uint64_t direction() const { return descending ? ~std::uint64_t{0} : 0; }

    int position;
    bool descending;
    int rows;
    // A number's key: the sign bit flipped orders two's complement numbers as unsigned ones,
    // and keeps every number above the NULL key, since |number| < 10^18 < 2^63; the
    // complement turns both around.
    std::uint64_t nullKey;
    std::uint64_t flip;
    // Each number is read once, as its digits without the point while they fit 18 digits
    // (which always fit an int64), and brought to the column's scale once the longest fraction
    // is known. The digits after the point are counted only in columns that have some.
    NormalizedKeys keys;
    std::vector<std::uint8_t> fractionDigits;
    bool numbers = false;
    bool texts = false;
    std::size_t integerDigits = 0;
    std::size_t scale = 0;
};

// The keys of the key columns, or nothing when one of them mixes numbers and texts.
std::optional<std::vector<NormalizedKeys>> normalizedKeys(
    const Table& t, const std::vector<std::pair<int, bool>>& columns) {
    int n = t.getRowNumber();
    std::vector<KeyReader> readers;
    for (const auto& [position, descending] : columns)
        readers.emplace_back(position, descending, n);
    for (int i = 0; i < n; ++i) {
        const Data* row = t.rowValues(i);
        for (KeyReader& reader : readers) {
            if (!reader.read(i, row)) return std::nullopt;
        }
    }
    std::vector<NormalizedKeys> keys;
    for (KeyReader& reader : readers) keys.push_back(reader.finish(t));
    return keys;
}

}  // namespace

std::vector<SortKey> readSortKeys(const std::string& parameter) {
    SourceLocator locator(parameter);
    return readSortKeys(parameter, locator).keys;
}

SortKeys readSortKeys(const std::string& parameter, SourceLocator& locator) {
    std::vector<ListItem> items = listItemsAt(parameter);
    if (items.empty()) throw errors::noSortKey();
    SortKeys read{parameter, {}};
    for (ListItem& item : items) {
        SortKey key;
        if (dropLastWord(item.text, "desc")) {
            key.descending = true;
        } else {
            dropLastWord(item.text, "asc");
        }
        if (item.text.empty()) throw errors::emptySortKey(parameter);
        key.name = std::move(item.text);
        key.at = locator.at(item.offset);
        read.keys.push_back(std::move(key));
    }
    return read;
}

Table sort(const Table& t, std::string parameter, bool l) {
    SourceLocator locator(parameter);
    return sort(t, readSortKeys(parameter, locator), l);
}

Table sort(const Table& t, const SortKeys& sortKeys, bool) {
    const std::vector<SortKey>& keys = sortKeys.keys;
    NameIndex names(t.schema());
    std::vector<int> positions;
    for (const SortKey& key : keys)
        positions.push_back(attributePosition(names, key.name, errors::signatures::kSort, key.at));
    // A key on an attribute that an earlier key sorts by never decides: rows it could tell
    // apart are already apart. Dropping it bounds the keys read by the table's width.
    std::vector<std::pair<int, bool>> columns;
    std::vector<bool> keyed(static_cast<std::size_t>(t.getColumnNumber()), false);
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (keyed[static_cast<std::size_t>(positions[k])]) continue;
        keyed[static_cast<std::size_t>(positions[k])] = true;
        columns.emplace_back(positions[k], keys[k].descending);
    }

    int n = t.getRowNumber();
    std::optional<std::vector<NormalizedKeys>> normalized = normalizedKeys(t, columns);
    KeyBuffer<std::uint32_t> order =
        normalized ? orderByKeys(std::move(*normalized), static_cast<std::uint32_t>(n))
                   : orderComparingValues(t, columns);

    // The rows are t's, so they are distinct already.
    Table result(t.getName(), t.schema());
    result.reserveRows(n);
    // Each row is asked for kAhead rows before it is copied, and its address kept till then.
    constexpr std::size_t kAhead = 16;
    const Data* ahead[kAhead];
    std::size_t rowBytes = sizeof(Data) * static_cast<std::size_t>(t.getColumnNumber());
    for (std::size_t k = 0; k < order.size() + kAhead; ++k) {
        if (k >= kAhead) result.addDistinctRow(ahead[k % kAhead]);
        if (k < order.size()) {
            ahead[k % kAhead] = t.rowValues(static_cast<int>(order[k]));
            prefetch(ahead[k % kAhead], rowBytes);
        }
    }
    return result;
}

}  // namespace relam

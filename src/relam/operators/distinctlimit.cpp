// The operators that keep some of a table's rows by their place: duplicate removal and the
// first k rows.
#include "relam/operators/tableaction.h"

#include <limits>
#include <numeric>
#include <vector>

#include "errors.h"
#include "relam/operators/bags.h"
#include "relam/operators/rowpicking.h"

namespace relam {

RowLimit readRowLimit(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string::npos) throw errors::invalidRowLimit(text);
    RowLimit read{text, 0};
    constexpr std::size_t kLargest = std::numeric_limits<std::size_t>::max();
    for (std::size_t i = first; i <= last; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') throw errors::invalidRowLimit(text);
        const std::size_t digit = static_cast<std::size_t>(c - '0');
        read.count = read.count > (kLargest - digit) / 10 ? kLargest : read.count * 10 + digit;
    }
    return read;
}

Table distinct(const Table& t) {
    // Without bags the row store holds a set: every row is there once already.
    return keepsRepeats() ? withoutRepeats(t) : t;
}

Table limit(const Table& t, std::size_t count) {
    const std::size_t rows = static_cast<std::size_t>(t.getRowNumber());
    if (count >= rows) return t;
    std::vector<int> kept(count);
    std::iota(kept.begin(), kept.end(), 0);
    return rowsAt(t, kept, t.getName(), t.schema());
}

}  // namespace relam

#include "relam/model/table.h"

#include "errors.h"
#include "evaluationrules.h"

namespace relam {

Table::Table(std::string n, const Attributes& a)
    : name(std::move(n)), attributes(a), rows(std::make_shared<RowStore>(a.getSize())) {}

RowStore& Table::ownRows() {
    if (rows.use_count() > 1) rows = std::make_shared<RowStore>(*rows);
    return *rows;
}

void Table::setRow(const Row& r) {
    if (r.getSize() != getColumnNumber()) throw errors::rowWidthMismatch();
    addRow(r.values().data());
}

bool Table::addRow(const Data* values) {
    // A row already here changes nothing, so only a new row is worth a private copy of shared
    // rows.
    if (rows.use_count() > 1 && rows->contains(values)) return false;
    return ownRows().insert(values);
}

bool Table::addRowMoving(Data* values) {
    if (rows.use_count() > 1 && rows->contains(values)) return false;
    return ownRows().insertMoving(values);
}

const Data* Table::rowValues(int i) const {
    // Compacting keeps the rows and their order, so copies sharing the store may see it.
    if (rows->hasGaps()) rows->compact();
    return rows->row(i);
}

Row Table::getRow(int i) const {
    if (i < 0 || i >= getRowNumber()) {
        throw errors::noSuchRow();
    }
    const Data* values = rowValues(i);
    return Row(std::vector<Data>(values, values + getColumnNumber()));
}

Data Table::getElementAt(int r, std::string c) const {
    int column = attributes.indexOf(c);
    if (column < 0) {
        throw errors::noSuchAttribute(c);
    }
    if (r < 0 || r >= getRowNumber()) throw errors::columnPositionOutOfRange();
    return rowValues(r)[column];
}

void Table::removeRow(const Row& r) {
    if (r.getSize() != getColumnNumber() || !rows->contains(r.values().data())) return;
    ownRows().erase(r.values().data());
}

void Table::shareRowsAt(const Table& source, const std::vector<int>& kept) {
    // Positions count the rows of a compact store.
    if (source.rows->hasGaps()) source.rows->compact();
    rows = std::make_shared<RowStore>(*source.rows);
    rows->keepOnly(kept);
}

void Table::reserveRows(int count) {
    ownRows().reserve(count, false);
}

void Table::Loader::append(std::vector<Data>& row) {
    if (row.size() != static_cast<std::size_t>(width())) throw errors::rowWidthMismatch();
    table.ownRows().appendMoving(row.data());
}

Table Table::Loader::finish() {
    if (!evaluationRules().bags) table.ownRows().removeRepeats();
    return std::move(table);
}

std::ostream& operator<<(std::ostream& o, const Table& t) {
    o << t.name << t.attributes << '\n';
    // Rows are assembled into one text, many at a time: far cheaper than a stream call for every
    // value or row.
    constexpr std::size_t kBatchBytes = std::size_t{1} << 16;
    int width = t.getColumnNumber();
    std::string text;
    text.reserve(2 * kBatchBytes);
    // The rows are read where they are: a table whose rows were cut from another's need not
    // be compacted to be written.
    t.rows->forEachRow([&](const Data* values) {
        for (int c = 0; c < width; ++c) {
            if (c > 0) text.append(", ", 2);
            values[c].appendTo(text);
        }
        text.push_back('\n');
        if (text.size() >= kBatchBytes) {
            o.write(text.data(), static_cast<std::streamsize>(text.size()));
            text.clear();
        }
    });
    text.push_back('\n');
    return o.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace relam

#include "relam/model/table.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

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

namespace {

// The text of rows, collected in one buffer that is reused and handed to the stream in pieces
// of at least kPieceBytes: far cheaper than a stream call for every value or row. Larger pieces
// would pass a buffering stream without a copy, but the fresh memory they need costs more than
// the copy (and raises the peak of a run).
class RowText {
  public:
    static constexpr std::size_t kPieceBytes = std::size_t{1} << 16;
    static constexpr std::size_t kSlack = std::size_t{1} << 14;

    explicit RowText(std::ostream& out) : out(out) {}
    RowText(const RowText&) = delete;
    RowText& operator=(const RowText&) = delete;

    // Room for `bytes` more bytes at end().
    void reserve(std::size_t bytes) {
        if (capacity - used >= bytes) return;
        // Doubles from a small start (most tables are small) up to a piece and the room of a
        // row or so beyond it, where it stays.
        std::size_t grown = std::max(
            {bytes + used, std::min(2 * capacity, kPieceBytes + kSlack), std::size_t{1} << 14});
        std::unique_ptr<char[]> larger(new char[grown]);
        if (used > 0) std::memcpy(larger.get(), text.get(), used);
        text = std::move(larger);
        capacity = grown;
    }
    char* end() { return text.get() + used; }
    void advance(std::size_t bytes) { used += bytes; }
    void append(std::string_view bytes) {
        reserve(bytes.size());
        if (!bytes.empty()) std::memcpy(end(), bytes.data(), bytes.size());
        used += bytes.size();
    }
    // Hands the text to the stream once there is a piece of it.
    void rowDone() {
        if (used >= kPieceBytes) flush();
    }
    void flush() {
        out.write(text.get(), static_cast<std::streamsize>(used));
        used = 0;
    }

  private:
    std::ostream& out;
    std::unique_ptr<char[]> text;
    std::size_t capacity = 0;
    std::size_t used = 0;
};

}  // namespace

std::ostream& operator<<(std::ostream& o, const Table& t) {
    o << t.name << t.attributes << '\n';
    const std::size_t width = static_cast<std::size_t>(t.getColumnNumber());
    // A row of short texts takes at most this much room, filler after its last value included.
    const std::size_t shortRowBytes = width * (Data::kInlineTextBytes + 2) + 1;
    RowText text(o);
    std::string other;
    // The rows are read where they are: a table whose rows were cut from another's need not
    // be compacted to be written.
    t.rows->forEachRow([&](const Data* values) {
        text.reserve(shortRowBytes);
        for (std::size_t c = 0; c < width; ++c) {
            if (c > 0) {
                std::memcpy(text.end(), ", ", 2);
                text.advance(2);
            }
            const Data& value = values[c];
            if (value.isShortText()) {
                text.advance(value.writeShortText(text.end()));
                continue;
            }
            other.clear();
            value.appendTo(other);
            text.append(other);
            // The room the rest of the row's short values may need.
            text.reserve(shortRowBytes);
        }
        *text.end() = '\n';
        text.advance(1);
        text.rowDone();
    });
    text.append("\n");
    text.flush();
    return o;
}

}  // namespace relam

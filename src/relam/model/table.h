#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "exception.h"
#include "relam/model/attributes.h"
#include "relam/model/row.h"
#include "relam/model/rowstore.h"

namespace relam {

// A named relation: a name, a schema and a set of rows, kept in the order they were accepted.
//
// Copies are observably deep but cost nothing until written: copies share their rows, and the
// first change to a table's rows gives it rows of its own. Positions count from 0.
class Table {
  public:
    Table(std::string n, const Attributes& a);

    void setName(std::string n) { name = std::move(n); }
    std::string getName() const { return name; }
    Attributes getAttributes() const { return attributes; }
    // The schema without a copy.
    const Attributes& schema() const { return attributes; }
    int getColumnNumber() const { return attributes.getSize(); }
    int getRowNumber() const { return rows->size(); }

    // Adds r after the stored rows unless an equal row is stored (then nothing changes);
    // raises "This row cant be part of this table!" when r's width is not the table's.
    void setRow(const Row& r);
    // A copy of row i; raises "No such row in this table!" for a position outside the table.
    Row getRow(int i) const;
    // The value of row r under the first attribute named c; raises "No such Row in this
    // table: '<c>'!" when no attribute has that name, and the column's position error for a
    // bad r.
    Data getElementAt(int r, std::string c) const;
    // Removes the stored row equal to r, if any; the other rows keep their order.
    void removeRow(const Row& r);

    // Fast paths for code that walks many rows. `values` points at getColumnNumber() values
    // laid out in schema order, not inside this table.
    bool addRow(const Data* values);
    bool addRowMoving(Data* values);
    // Adds a row that the caller knows to differ from every stored row (a product of two sets,
    // say), without checking: the table's index is rebuilt only if something asks it later.
    void addDistinctRow(const Data* values) { ownRows().appendDistinct(values); }
    bool containsRow(const Data* values) const { return rows->contains(values); }
    // Calls found(i, containsRow(rowAt(i))) for i = 0, 1, ..., count - 1, in that order, with
    // the lookups overlapped: the way to test many rows against a large table. An index built
    // for the lookups is freed when they end.
    template <typename RowAt, typename Found>
    void containsEach(int count, RowAt rowAt, Found found) const {
        rows->containsEach(count, rowAt, found);
    }
    // The values of row i, in schema order; requires 0 <= i < getRowNumber(). Valid until the
    // table's rows change.
    const Data* rowValues(int i) const {
        // Compacting keeps the rows and their order, so copies sharing the store may see it.
        if (rows->hasGaps()) rows->compact();
        return rows->row(i);
    }
    // Makes this table's rows those of `source` at the ascending positions `kept`, in that
    // order, sharing their storage with `source` instead of copying them. `source` must be as
    // wide as this table.
    void shareRowsAt(const Table& source, const std::vector<int>& kept);
    // Removes every row equal to an earlier one, keeping the order of the others: the way a
    // table that holds repeats (a bag) becomes a set.
    void removeRepeats() { ownRows().removeRepeats(); }
    // Makes room for `count` rows added by addDistinctRow (the index is not sized for them).
    void reserveRows(int count);

    class Loader;

    // Heading line, one line per row, and an empty line.
    friend std::ostream& operator<<(std::ostream& o, const Table& t);

  private:
    // Gives this table rows of its own before a change.
    RowStore& ownRows();

    std::string name;
    Attributes attributes;
    std::shared_ptr<RowStore> rows;
};

// The fast way to fill a new table: rows are appended without looking for equal ones, and the
// repeats are removed, the first of each kept, when the load is finished (under bags, see
// evaluationrules.h, they are kept). The table is handed out only then, so that nothing sees it
// holding repeats it should not.
class Table::Loader {
  public:
    Loader(std::string name, const Attributes& schema) : table(std::move(name), schema) {}

    int width() const { return table.getColumnNumber(); }
    // Makes room for `count` rows.
    void reserve(int count) { table.reserveRows(count); }
    // Appends the row, moving its values out; raises setRow()'s width error when the row is
    // not as wide as the table.
    void append(std::vector<Data>& row);
    // The table, without repeats unless the rules keep them. Ends the load: the loader is not
    // used after.
    Table finish();

  private:
    Table table;
};

}  // namespace relam

#pragma once

#include <string>
#include <vector>

#include "relam/model/table.h"
#include "relam/operators/nullvalue.h"
#include "tablemaker.h"

// Tables that hold NULL, for the tests of the operators that make it or meet it. In the rows
// written here, kNullCell stands for NULL, both when a table is made and when it is read back.
namespace relam::test {

inline const char* const kNullCell = "<null>";

// As makeTable, with kNullCell made NULL.
inline Table makeTableWithNulls(const std::string& name, const std::vector<std::string>& entries,
                                const Rows& rows) {
    Table t = makeTable(name, entries);
    for (const auto& values : rows) {
        std::vector<Data> data;
        for (const std::string& v : values) data.push_back(v == kNullCell ? Data() : Data(v));
        t.setRow(Row(data));
    }
    return t;
}

// As rowsOf, with NULL shown as kNullCell.
inline Rows cellsOf(const Table& t) {
    Rows rows;
    for (int i = 0; i < t.getRowNumber(); ++i) {
        std::vector<std::string> values;
        for (int c = 0; c < t.getColumnNumber(); ++c) {
            const Data& d = t.rowValues(i)[c];
            values.emplace_back(isNull(d) ? std::string(kNullCell) : std::string(d.textValue()));
        }
        rows.push_back(values);
    }
    return rows;
}

}  // namespace relam::test

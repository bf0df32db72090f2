// The grouping, the one operator that computes new values.
#include "relam/sql/sqlquerywriter.h"

#include "relam/model/nameindex.h"
#include "relam/operators/grouping.h"
#include "relam/sql/sqltext.h"
#include "relam/sql/sqlvalue.h"

namespace relam::sql {

// One row per combination of the grouping attributes, with the aggregates after them.
// min and max compare as numbers when every value of the group is one: window functions
// find, beside each row, its group's least or greatest number and how many of its values
// are not numbers.
Relation QueryWriter::group(const Relation& given, const Table& left, const Grouping& grouping) {
    // Positions of the grouping attributes in the input's schema, used for the windows' partition
    // and the GROUP BY.
    NameIndex index(left.schema());
    std::vector<int> keys;
    for (const std::string& name : grouping.groupBy) keys.push_back(index.indexOf(name));
    // The values that aggregates compute, as columns after the input's, as relam reads them.
    std::vector<int> arguments;
    std::vector<std::string> computed;
    for (const Aggregate& a : grouping.aggregates) {
        // An aggregate over a computed value gets a new column, unless its argument already names
        // a column, which is then read directly.
        if (a.value && index.indexOf(a.argument) < 0) {
            BoundValue value(*a.value,
                             [&index](const std::string& name) { return index.indexOf(name); });
            // Computed columns follow the input's: with given.width 3, the first computed value
            // lands at 3, the second at 4.
            arguments.push_back(given.width + static_cast<int>(computed.size()));
            computed.push_back(valueSql(value, [](int p) { return column("l", p); }));
        } else {
            arguments.push_back(a.argument.empty() ? -1 : index.indexOf(a.argument));
        }
    }
    // Without computed values the input is used as it is, so no extra query is defined.
    const Relation l =
        computed.empty() ? given
                         : define(given.width + static_cast<int>(computed.size()),
                                  "SELECT " + columns("l", upTo(given.width)) + ", " +
                                      joinTexts(computed, ", ") + " FROM " + given.name + " AS l");
    std::string source = l.name;
    int extra = l.width;
    // Each min or max takes two columns from extra: its group's best number, then its count of
    // non-numbers. With l.width 4 and aggregates sum, min, max, windowColumns is -1, 4, 6 and
    // extra ends at 8.
    std::vector<int> windowColumns;  // per aggregate: where its window values start, or -1
    std::vector<std::string> windows;
    // An empty partition spans the whole input, the single group of a grouping without keys.
    const std::string partition =
        keys.empty() ? "OVER ()" : "OVER (PARTITION BY " + columns("l", keys) + ")";
    for (std::size_t i = 0; i < grouping.aggregates.size(); ++i) {
        const Aggregate& a = grouping.aggregates[i];
        bool extreme = a.kind == Aggregate::Kind::Min || a.kind == Aggregate::Kind::Max;
        if (!extreme) {
            windowColumns.push_back(-1);
            continue;
        }
        const std::string x = column("l", arguments[i]);
        windowColumns.push_back(extra);
        extra += 2;
        windows.push_back(std::string(a.kind == Aggregate::Kind::Min ? "MIN" : "MAX") +
                          "(CASE WHEN " + isNumber(x) + " THEN " + asNumber(x) + " END) " +
                          partition);
        // Counts the group's values that are present but not numbers; NULLs are left out.
        windows.push_back("SUM(CASE WHEN " + x + " IS NOT NULL AND NOT " + isNumber(x) +
                          " THEN 1 ELSE 0 END) " + partition);
    }
    // The window relation keeps l's columns in place, so positions into l stay valid.
    if (!windows.empty()) {
        source = define(extra, "SELECT " + columns("l", upTo(l.width)) + ", " +
                                   joinTexts(windows, ", ") + " FROM " + l.name + " AS l")
                     .name;
    }
    std::vector<std::string> items;
    for (int k : keys) items.push_back(column("g", k));
    for (std::size_t i = 0; i < grouping.aggregates.size(); ++i) {
        const Aggregate& a = grouping.aggregates[i];
        const std::string x = arguments[i] < 0 ? "" : column("g", arguments[i]);
        switch (a.kind) {
            case Aggregate::Kind::CountRows:
                // Every result column is text, as the input's are, so counts are cast.
                items.push_back("CAST(COUNT(*) AS TEXT)");
                break;
            case Aggregate::Kind::Count:
                // COUNT of a column skips NULLs, and with DISTINCT counts each distinct value
                // once.
                items.push_back(std::string("CAST(COUNT(") + (a.distinct ? "DISTINCT " : "") + x +
                                ") AS TEXT)");
                break;
            case Aggregate::Kind::Sum:
                // Integers add exactly; a sum with fractions is added as DOUBLE PRECISION.
                items.push_back(
                    "CASE WHEN MAX(CASE WHEN " + x + " LIKE '%.%' THEN 1 ELSE 0 END) = 1 THEN " +
                    sql::numberAsText("SUM(" + asNumber(x) + ")") + " ELSE CAST(SUM(CASE WHEN " +
                    x + " NOT LIKE '%.%' THEN CAST(" + x + " AS BIGINT) END) AS TEXT) END");
                break;
            case Aggregate::Kind::Avg:
                items.push_back(sql::numberAsText("AVG(" + asNumber(x) + ")"));
                break;
            case Aggregate::Kind::Min:
            case Aggregate::Kind::Max: {
                const std::string fn = a.kind == Aggregate::Kind::Min ? "MIN" : "MAX";
                const std::string best = column("g", windowColumns[i]);
                const std::string texts = column("g", windowColumns[i] + 1);
                // The window values repeat on every row of a group, so MAX reads them. Without
                // non-numbers, rows whose number equals the best give their own text, MIN picking
                // among texts of one number such as 1 and 1.0; otherwise the extreme compares
                // texts.
                items.push_back("CASE WHEN MAX(" + texts + ") = 0 THEN MIN(CASE WHEN " +
                                isNumber(x) + " THEN CASE WHEN " + asNumber(x) + " = " + best +
                                " THEN " + x + " END END) ELSE " + fn + "(" + x + ") END");
                break;
            }
        }
    }
    std::string select = "SELECT " + joinTexts(items, ", ") + " FROM " + source + " AS g";
    // Without keys there is no GROUP BY, and the aggregates give one row for the whole input, even
    // an empty one.
    if (!keys.empty()) select += " GROUP BY " + columns("g", keys);
    return define(static_cast<int>(items.size()), select);
}

}  // namespace relam::sql

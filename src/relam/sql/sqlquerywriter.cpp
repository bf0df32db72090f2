/*
 * Writes one SQL script for a relam expression as a chain of common table expressions. input gives
 * each input table a relation once, apply adds the expressions for one operator over its operands'
 * relations, and script writes the stored tables unless only the query is wanted, then every
 * definition in the order made and a final SELECT that names the columns. Each relation's columns
 * are c0, c1, ... and a sort only records order keys on the relation; they become an ORDER BY only
 * under a limit and in the final query.
 */
#include "relam/sql/sqlquerywriter.h"

#include <algorithm>
#include <list>
#include <map>
#include <set>

#include "errors.h"
#include "exception.h"
#include "relam/model/nameindex.h"
#include "relam/operators/condition.h"
#include "relam/operators/nullvalue.h"
#include "relam/operators/parameterlist.h"
#include "relam/operators/projection.h"
#include "relam/operators/sorting.h"
#include "relam/sql/sqlcondition.h"
#include "relam/sql/sqltext.h"
#include "relam/sql/sqlvalue.h"

namespace relam::sql {

namespace {

// `name` with its ASCII letters in lower case, as SQLite and DuckDB compare names.
std::string lowerCase(std::string name) {
    // Only ASCII letters change, so "Id" and "ID" both fold to "id" while other bytes stay as they
    // are.
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

}  // namespace

// The cache is keyed by the exact name, so a second table of the same name gets the first relation
// back unchecked and is not stored again.
Relation QueryWriter::input(const Table& table) {
    auto known = inputRelations.find(table.getName());
    if (known != inputRelations.end()) return known->second;
    const Attributes& schema = table.schema();
    if (schema.getSize() == 0) throw errors::sqlTableWithoutAttributes(table.getName());
    std::set<std::string> names;
    std::map<std::string, std::string> folded;  // each name in lower case, to the name
    std::vector<std::string> items;
    // Every attribute is checked for an exact repeat; in an engine it is also checked for a case
    // clash and quoted. For "Id" then "ID", the emplace fails and the error names the earlier "Id"
    // and then "ID".
    for (const Attribute& a : schema.entries()) {
        if (!names.insert(a.getSecond()).second)
            throw errors::sqlRepeatedColumn(table.getName(), a.getSecond());
        // Stored tables use the columns c0, c1, ..., so relam's names need no case check or
        // quoting there; items is filled below instead.
        if (!tablesInEngine) continue;
        auto alike = folded.emplace(lowerCase(a.getSecond()), a.getSecond());
        if (!alike.second)
            throw errors::sqlColumnsAlikeInCase(table.getName(), alike.first->second,
                                                a.getSecond());
        items.push_back(quoteIdentifier(a.getSecond()));
    }
    std::string from;
    if (tablesInEngine) {
        // Only earlier tables of another exact name reach this check, since the same name returned
        // from the cache above.
        for (const Table& earlier : inputs) {
            if (lowerCase(earlier.getName()) == lowerCase(table.getName()))
                throw errors::sqlTablesAlikeInCase(earlier.getName(), table.getName());
        }
        from = quoteIdentifier(table.getName());
    } else {
        items = columnNames(schema.getSize());
        // The index is taken before the push below, so the first table reads t1, matching the name
        // script's loop stores it under.
        from = storedName(inputs.size());
    }
    // selectRows adds DISTINCT unless tables are bags, so repeated input rows are dropped here.
    Relation relation =
        define(schema.getSize(), selectRows() + joinTexts(items, ", ") + " FROM " + from);
    inputs.push_back(table);
    inputRelations.emplace(table.getName(), relation);
    return relation;
}

// width is taken from relam's result, so each new expression has as many columns as the operator's
// value has attributes.
Relation QueryWriter::apply(Operation operation, const Parameter& parameter, const Table& left,
                            const Relation& l, const Table* right, const Relation* r,
                            const Table& result) {
    const int width = result.getColumnNumber();
    const std::string from = " FROM " + l.name + " AS l";
    // The condition is bound to the joined schema, so positions below l's width are l's columns
    // and the rest are r's, shifted back: with a width of 3 for l, position 4 reads r.c1. A
    // condition that keeps every row gives a plain product with no WHERE.
    auto thetaJoin = [&]() {
        Condition condition(std::get<ConditionTree>(parameter.value), result.schema());
        const int w1 = l.width;
        if (condition.keepsEveryRow()) return product(l, *r, "");
        return product(l, *r, " WHERE " + conditionSql(condition, [w1](int p) {
                                  return p < w1 ? column("l", p) : column("r", p - w1);
                              }));
    };
    switch (operation) {
        case Operation::Project: {
            const ProjectionList& list = std::get<ProjectionList>(parameter.value);
            // A list that computes values goes to computeColumns; a plain list of names is a
            // projection.
            if (list.computes()) return computeColumns(l, left, list);
            // In the table's order, repeated names apart, as the projection reads them;
            // otherwise in the order listed, each name its first attribute.
            std::list<std::string> names;
            for (const NameItem& item : list.names) names.push_back(item.name);
            std::vector<Attribute> wanted;
            // When projectedPositions raises, the names are taken in the order listed, each
            // resolved by NameIndex.
            try {
                return project(l, projectedPositions(left.schema(), names, wanted));
            } catch (const Exception&) {
                NameIndex index(left.schema());
                std::vector<int> positions;
                for (const std::string& name : names) positions.push_back(index.indexOf(name));
                return project(l, positions);
            }
        }
        case Operation::Select: {
            Condition condition(std::get<ConditionTree>(parameter.value), left.schema());
            // A condition that keeps every row adds no expression and returns l itself; otherwise
            // the filtered rows keep l's order keys.
            if (condition.keepsEveryRow()) return l;
            Relation selected =
                define(width, "SELECT *" + from + " WHERE " +
                                  conditionSql(condition, [](int p) { return column("l", p); }));
            selected.order = l.order;
            return selected;
        }
        case Operation::Rename:
            // Of the table or of attributes: the columns stay, named by the final query.
            return l;
        // A sort adds no SQL; it only changes the order keys the relation carries.
        case Operation::Sort: {
            Relation sorted = l;
            NameIndex index(left.schema());
            std::vector<OrderKey> keys;
            std::vector<bool> keyed(static_cast<std::size_t>(width), false);
            for (const SortKey& key : std::get<SortKeys>(parameter.value).keys) {
                int p = index.indexOf(key.name);
                // A repeated key name counts once, at its first place.
                if (keyed[static_cast<std::size_t>(p)]) continue;
                keyed[static_cast<std::size_t>(p)] = true;
                keys.push_back({p, key.descending});
            }
            // A stable sort keeps the earlier order among rows that the new keys tie.
            for (const OrderKey& key : l.order) {
                if (!keyed[static_cast<std::size_t>(key.column)]) keys.push_back(key);
            }
            sorted.order = std::move(keys);
            return sorted;
        }
        case Operation::Product:
            return product(l, *r, "");
        case Operation::ThetaJoin:
            return thetaJoin();
        case Operation::Union:
        case Operation::Minus:
        case Operation::Cut: {
            // Under bags, Minus and Cut use numberedFilter, while Union only turns into UNION ALL
            // below.
            if (bags && operation != Operation::Union)
                return numberedFilter(l, *r, operation == Operation::Minus);
            const char* word = operation == Operation::Union   ? unionWord()
                               : operation == Operation::Minus ? " EXCEPT "
                                                               : " INTERSECT ";
            // Both sides are selected by position over all columns; the result carries no order.
            return define(width, "SELECT " + columns("l", upTo(width)) + from + word + "SELECT " +
                                     columns("r", upTo(width)) + " FROM " + r->name + " AS r");
        }
        case Operation::Divide:
            return divide(left, l, *right, *r);
        case Operation::Join:
            // The bow tie with a condition is the theta join.
            if (!parameter.empty()) return thetaJoin();
            return join(l, *r, left, *right);
        case Operation::SemiJoin:
            if (!parameter.empty()) return thetaFilter(l, *r, left, *right, parameter, false);
            return semiJoin(l, *r, left, *right);
        case Operation::RightSemiJoin:
            if (!parameter.empty()) return thetaFilter(*r, l, *right, left, parameter, false);
            return semiJoin(*r, l, *right, left);
        case Operation::AntiJoin:
            if (!parameter.empty()) return thetaFilter(l, *r, left, *right, parameter, true);
            return antiJoin(l, *r, left, *right);
        case Operation::LeftJoin:
        case Operation::RightJoin:
        case Operation::FullJoin: {
            // A left or full join pads l's rows without a partner and a right or full join pads
            // r's.
            const bool padLeft = operation != Operation::RightJoin;
            const bool padRight = operation != Operation::LeftJoin;
            if (!parameter.empty())
                return thetaOuterJoin(l, *r, result, parameter, padLeft, padRight);
            return outerJoin(l, *r, left, *right, padLeft, padRight);
        }
        case Operation::Distinct: {
            Relation distinct = define(width, "SELECT DISTINCT *" + from);
            distinct.order = l.order;
            return distinct;
        }
        case Operation::Limit: {
            // The rows of l in the order it carries, as relam keeps them; without an order the
            // engine picks which rows come first.
            const std::size_t count = std::get<RowLimit>(parameter.value).count;
            std::string select = "SELECT *" + from;
            if (!l.order.empty()) select += " ORDER BY " + orderBy("l", l.order);
            if (count <= kLargestSqlLimit) select += " LIMIT " + std::to_string(count);
            Relation limited = define(width, select);
            limited.order = l.order;
            return limited;
        }
        case Operation::Group:
            return group(l, left, std::get<Grouping>(parameter.value));
    }
    return l;
}

// With queryOnly the tables are taken to exist already; only the WITH clause and the final SELECT
// are written.
std::string QueryWriter::script(const Relation& result, const Attributes& schema,
                                bool queryOnly) const {
    std::string out;
    if (!queryOnly) {
        // Table i is written as t<i + 1>, the name input gave it when the tables are not in an
        // engine.
        for (std::size_t i = 0; i < inputs.size(); ++i) writeTable(inputs[i], storedName(i), out);
    }
    out += "WITH\n";
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        out += "  ";
        out += definitions[i];
        out += i + 1 < definitions.size() ? ",\n" : "\n";
    }
    std::vector<std::string> items;
    for (int p = 0; p < schema.getSize(); ++p)
        items.push_back(column("z", p) + " AS " + quoteIdentifier(schema.at(p).getSecond()));
    out += "SELECT " + joinTexts(items, ", ") + " FROM " + result.name + " AS z";
    // The order is applied only here, on the final query's alias z.
    if (!result.order.empty()) out += "\nORDER BY " + orderBy("z", result.order);
    out += ";\n";
    return out;
}

// Each key gives four SQL keys: a NULL flag, a number flag, the numeric value (NULL for texts) and
// the text. Ascending, NULL, "10", "9" and "a" come out as NULL, 9, 10, a; DESC on all four
// reverses that to a, 10, 9, NULL.
std::string QueryWriter::orderBy(const std::string& alias, const std::vector<OrderKey>& order) {
    std::vector<std::string> keys;
    for (const OrderKey& key : order) {
        const std::string x = column(alias, key.column);
        const std::string direction = key.descending ? " DESC" : "";
        // NULL first, then the numbers by value, then the texts by their bytes.
        keys.push_back("CASE WHEN " + x + " IS NULL THEN 0 ELSE 1 END" + direction);
        keys.push_back("CASE WHEN " + isNumber(x) + " THEN 0 ELSE 1 END" + direction);
        keys.push_back("CASE WHEN " + isNumber(x) + " THEN " + asNumber(x) + " END" + direction);
        keys.push_back(x + direction);
    }
    return joinTexts(keys, ", ");
}

// The number is the count after the push, so with prefix "q" the first definition is q1(c0, c1) AS
// (...) for width 2; the new relation carries no order.
Relation QueryWriter::define(int width, const std::string& select) {
    Relation relation;
    relation.name = prefix + std::to_string(definitions.size() + 1);
    relation.width = width;
    definitions.push_back(relation.name + "(" + joinTexts(columnNames(width), ", ") + ") AS (" +
                          select + ")");
    return relation;
}

std::vector<std::string> QueryWriter::columnNames(int width) {
    std::vector<std::string> names;
    for (int p = 0; p < width; ++p) names.push_back("c" + std::to_string(p));
    return names;
}

std::string QueryWriter::storedName(std::size_t index) {
    return "t" + std::to_string(index + 1);
}

// Every column is declared TEXT and each value is inserted as quoted text; all the rows go in one
// transaction, and an empty table gets only its CREATE TABLE.
void QueryWriter::writeTable(const Table& table, const std::string& name, std::string& out) {
    std::vector<std::string> items;
    for (const std::string& column : columnNames(table.getColumnNumber()))
        items.push_back(column + " TEXT");
    out += "CREATE TABLE " + name + " (" + joinTexts(items, ", ") + ");\n";
    if (table.getRowNumber() == 0) return;
    out += "BEGIN;\n";
    for (int i = 0; i < table.getRowNumber(); ++i) {
        const Data* values = table.rowValues(i);
        out += "INSERT INTO " + name + " VALUES (";
        for (int p = 0; p < table.getColumnNumber(); ++p) {
            if (p > 0) out += ", ";
            // A NULL read from a CSV field, --null or a database is NULL in the engine too.
            out += isNull(values[p]) ? "NULL" : quoteText(values[p].textValue());
        }
        out += ");\n";
    }
    out += "COMMIT;\n";
}

// Computed columns as relam's projection computes them (see computeColumns): each item an
// attribute's column or its value's SQL, duplicates dropped (but under bags).
Relation QueryWriter::computeColumns(const Relation& l, const Table& left,
                                     const ProjectionList& list) {
    // An item with no value, or whose written name is an attribute of left, copies that column;
    // any other item is its value's SQL, with names resolved to l's columns. The new relation
    // carries no order.
    NameIndex index(left.schema());
    auto positionOf = [&index](const std::string& name) { return index.indexOf(name); };
    std::vector<std::string> items;
    for (std::size_t k = 0; k < list.names.size(); ++k) {
        const std::string& written = list.names[k].name;
        if (!list.values[k] || index.indexOf(written) >= 0) {
            items.push_back(column("l", index.indexOf(written)));
        } else {
            items.push_back(valueSql(BoundValue(*list.values[k], positionOf),
                                     [](int p) { return column("l", p); }));
        }
    }
    return define(static_cast<int>(items.size()),
                  selectRows() + joinTexts(items, ", ") + " FROM " + l.name + " AS l");
}

// The rows of l at `positions`, repeated rows dropped (but under bags). The order that l's rows
// carry is kept while every key's column is.
Relation QueryWriter::project(const Relation& l, const std::vector<int>& positions) {
    // std::find takes a column's first place among the positions. With positions [2, 0] and order
    // c0 ascending, c2 descending, the order becomes c1 ascending, c0 descending; with positions
    // [2] it is cleared entirely.
    Relation projected =
        define(static_cast<int>(positions.size()),
               selectRows() + columns("l", positions) + " FROM " + l.name + " AS l");
    for (const OrderKey& key : l.order) {
        auto at = std::find(positions.begin(), positions.end(), key.column);
        if (at == positions.end()) {
            projected.order.clear();
            break;
        }
        projected.order.push_back({static_cast<int>(at - positions.begin()), key.descending});
    }
    return projected;
}

// l's columns come first, then r's, so the width is their sum; where is an empty string or a WHERE
// clause, and the result carries no order.
Relation QueryWriter::product(const Relation& l, const Relation& r, const std::string& where) {
    return define(l.width + r.width, "SELECT " + columns("l", upTo(l.width)) + ", " +
                                         columns("r", upTo(r.width)) + " FROM " + l.name +
                                         " AS l CROSS JOIN " + r.name + " AS r" + where);
}

}  // namespace relam::sql

#include "relam/sql/sqltranslation.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "errors.h"
#include "exception.h"
#include "relam/expression/commands.h"
#include "relam/expression/resultnames.h"
#include "relam/model/decimal.h"
#include "relam/model/nameindex.h"
#include "relam/operators/attributerename.h"
#include "relam/operators/condition.h"
#include "relam/operators/grouping.h"
#include "relam/operators/joinplan.h"
#include "relam/operators/operatorcommon.h"
#include "relam/operators/parameterlist.h"
#include "relam/operators/sorting.h"
#include "relam/sql/sqltext.h"

namespace relam {

namespace {

using sql::asNumber;
using sql::isNumber;
using sql::quoteIdentifier;
using sql::quoteText;

// Whether the natural joins, and the joins that stand for them (semi-, anti- and outer
// joins), pair a NULL with a NULL: relam's rows compare NULL equal to NULL, as its set
// operators and SQL's do.
constexpr bool kJoinsMatchNulls = true;

enum class Operation {
    Project,         // the names in the table's order, repeated names apart
    ProjectInOrder,  // the names in the order listed
    Select,
    RenameTable,
    RenameAttributes,
    Sort,
    Product,
    ThetaJoin,
    Union,
    Minus,
    Cut,
    Divide,
    Join,
    SemiJoin,
    AntiJoin,
    LeftJoin,
    RightJoin,
    FullJoin,
    Group,
};

// The operation a keyword selects, aliases included.
std::optional<Operation> operationOf(const std::string& keyword, const std::string& parameter) {
    static const std::map<std::string, Operation> kOperations = {
        {"project", Operation::Project},    {"\u03c0", Operation::Project},
        {"select", Operation::Select},      {"\u03c3", Operation::Select},
        {"rename", Operation::RenameTable}, {"\u03c1", Operation::RenameTable},
        {"sort", Operation::Sort},          {"\u03c4", Operation::Sort},
        {"product", Operation::Product},    {"\u00d7", Operation::Product},
        {"tetajoin", Operation::ThetaJoin}, {"thetajoin", Operation::ThetaJoin},
        {"union", Operation::Union},        {"\u222a", Operation::Union},
        {"minus", Operation::Minus},        {"difference", Operation::Minus},
        {"\u2212", Operation::Minus},       {"cut", Operation::Cut},
        {"intersect", Operation::Cut},      {"\u2229", Operation::Cut},
        {"divide", Operation::Divide},      {"\u00f7", Operation::Divide},
        {"join", Operation::Join},          {"\u22c8", Operation::Join},
        {"halfjoin", Operation::SemiJoin},  {"semijoin", Operation::SemiJoin},
        {"\u22c9", Operation::SemiJoin},    {"antijoin", Operation::AntiJoin},
        {"\u25b7", Operation::AntiJoin},    {"leftjoin", Operation::LeftJoin},
        {"\u27d5", Operation::LeftJoin},    {"rightjoin", Operation::RightJoin},
        {"\u27d6", Operation::RightJoin},   {"fulljoin", Operation::FullJoin},
        {"\u27d7", Operation::FullJoin},    {"group", Operation::Group},
        {"\u03b3", Operation::Group},
    };
    auto found = kOperations.find(keyword);
    if (found == kOperations.end()) return std::nullopt;
    Operation operation = found->second;
    if (operation == Operation::RenameTable && renamesAttributes(parameter))
        return Operation::RenameAttributes;
    if (operation == Operation::Join && !parameter.empty()) return Operation::ThetaJoin;
    return operation;
}

// One key of the order that a relation's rows carry from a sort.
struct OrderKey {
    int column;
    bool descending;
};

// A relation of the query: a common table expression whose columns are c0, c1, ..., in the
// order of relam's attributes.
struct Relation {
    std::string name;
    int width = 0;
    std::vector<OrderKey> order;
};

std::string column(const std::string& alias, int position) {
    return alias + ".c" + std::to_string(position);
}

std::string joinTexts(const std::vector<std::string>& items, const std::string& separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += separator;
        out += items[i];
    }
    return out;
}

std::string columns(const std::string& alias, const std::vector<int>& positions) {
    std::vector<std::string> items;
    for (int p : positions) items.push_back(column(alias, p));
    return joinTexts(items, ", ");
}

std::vector<int> upTo(int width) {
    std::vector<int> positions(static_cast<std::size_t>(width));
    for (int p = 0; p < width; ++p) positions[static_cast<std::size_t>(p)] = p;
    return positions;
}

// Two values that relam's rows hold equal: the same text, or both NULL. Used where the
// condition stands in a WHERE or ON, which takes an unknown as false.
std::string sameValue(const std::string& x, const std::string& y) {
    return "(" + x + " = " + y + " OR " + x + " IS NULL AND " + y + " IS NULL)";
}

std::string joinMatch(const std::string& x, const std::string& y) {
    return kJoinsMatchNulls ? sameValue(x, y) : x + " = " + y;
}

// The natural join's match of the rows aliased l and r on its common attributes.
std::string naturalMatch(const JoinPlan& plan) {
    std::vector<std::string> parts;
    for (std::size_t k = 0; k < plan.left_common.size(); ++k)
        parts.push_back(
            joinMatch(column("l", plan.left_common[k]), column("r", plan.right_common[k])));
    return parts.empty() ? "1 = 1" : joinTexts(parts, " AND ");
}

const std::string kNull = "CAST(NULL AS TEXT)";

// A condition of relam's selection as an SQL condition that is never unknown: a comparison
// with a NULL side is false, so that "not" turns it true, as relam's does.
std::string conditionSql(const Condition& condition,
                         const std::function<std::string(int)>& columnAt) {
    std::vector<Condition::ReadComparison> comparisons = condition.readComparisons();
    std::vector<std::string> stack;
    for (const Condition::ReadStep& step : condition.readSteps()) {
        if (step.kind == Condition::ReadStep::Not) {
            stack.back() = "(NOT " + stack.back() + ")";
            continue;
        }
        if (step.kind != Condition::ReadStep::Compare) {
            std::string right = std::move(stack.back());
            stack.pop_back();
            const char* word = step.kind == Condition::ReadStep::And ? " AND " : " OR ";
            stack.back() = "(" + stack.back() + word + right + ")";
            continue;
        }
        const Condition::ReadComparison& c = comparisons[static_cast<std::size_t>(step.comparison)];
        struct Side {
            std::string value;
            bool isColumn;
            bool knownNumber;  // for a constant
            std::string constant;
        };
        auto sideOf = [&](int position, const std::string& text) {
            if (position >= 0) return Side{columnAt(position), true, false, std::string()};
            return Side{quoteText(text), false, readDecimal(text).has_value(), text};
        };
        Side a = sideOf(c.leftPosition, c.leftText);
        Side b = sideOf(c.rightPosition, c.rightText);
        std::vector<std::string> parts;
        for (const Side* s : {&a, &b}) {
            if (s->isColumn) parts.push_back(s->value + " IS NOT NULL");
        }
        const std::string relation = c.relation == "!=" ? "<>" : c.relation;
        std::string asTexts = a.value + " " + relation + " " + b.value;
        if (c.relation == "=" || c.relation == "!=" || (!a.isColumn && !a.knownNumber) ||
            (!b.isColumn && !b.knownNumber)) {
            parts.push_back(asTexts);
        } else {
            // Both may be numbers: as numbers when both read as numbers, as texts otherwise.
            std::vector<std::string> checks;
            for (const Side* s : {&a, &b}) {
                if (s->isColumn) checks.push_back(isNumber(s->value));
            }
            auto number = [](const Side& s) {
                return s.isColumn ? asNumber(s.value) : sql::numberConstant(s.constant);
            };
            std::string asNumbers = number(a) + " " + relation + " " + number(b);
            parts.push_back(checks.empty() ? asNumbers
                                           : "CASE WHEN " + joinTexts(checks, " AND ") + " THEN " +
                                                 asNumbers + " ELSE " + asTexts + " END");
        }
        stack.push_back("(" + joinTexts(parts, " AND ") + ")");
    }
    return stack.back();
}

// The query being written: the common table expressions, in the order they are made, and
// the input tables they read.
class QueryWriter {
  public:
    explicit QueryWriter(std::string prefix) : prefix(std::move(prefix)) {}

    Relation input(const Table& table) {
        auto known = inputRelations.find(table.getName());
        if (known != inputRelations.end()) return known->second;
        const Attributes& schema = table.schema();
        if (schema.getSize() == 0) throw errors::sqlTableWithoutAttributes(table.getName());
        std::set<std::string> names;
        std::vector<std::string> items;
        for (const Attribute& a : schema.entries()) {
            if (!names.insert(a.getSecond()).second)
                throw errors::sqlRepeatedColumn(table.getName(), a.getSecond());
            items.push_back(quoteIdentifier(a.getSecond()));
        }
        Relation relation =
            define(schema.getSize(), "SELECT DISTINCT " + joinTexts(items, ", ") + " FROM " +
                                         quoteIdentifier(table.getName()));
        inputs.push_back(table);
        inputRelations.emplace(table.getName(), relation);
        return relation;
    }

    // `left` and `right` are relam's operands without rows, named as the evaluation names
    // them; `result` is the operator applied to them.
    Relation apply(Operation operation, const std::string& parameter, const Table& left,
                   const Relation& l, const Table* right, const Relation* r, const Table& result) {
        const int width = result.getColumnNumber();
        const std::string from = " FROM " + l.name + " AS l";
        switch (operation) {
            case Operation::Project: {
                std::list<std::string> names;
                std::size_t start = 0;
                while (start < parameter.size()) {
                    std::size_t comma = parameter.find(',', start);
                    if (comma == std::string::npos) comma = parameter.size();
                    names.push_back(parameter.substr(start, comma - start));
                    start = comma + 1;
                }
                std::vector<Attribute> wanted;
                return project(l, projectedPositions(left.schema(), names, wanted));
            }
            case Operation::ProjectInOrder: {
                NameIndex index(left.schema());
                std::vector<int> positions;
                for (const std::string& name : listItems(parameter))
                    positions.push_back(index.indexOf(name));
                return project(l, positions);
            }
            case Operation::Select: {
                Condition condition(parameter, left.schema());
                if (condition.keepsEveryRow()) return l;
                Relation selected = define(
                    width, "SELECT *" + from + " WHERE " +
                               conditionSql(condition, [](int p) { return column("l", p); }));
                selected.order = l.order;
                return selected;
            }
            case Operation::RenameTable:
            case Operation::RenameAttributes:
                return l;
            case Operation::Sort: {
                Relation sorted = l;
                NameIndex index(left.schema());
                std::vector<OrderKey> keys;
                std::vector<bool> keyed(static_cast<std::size_t>(width), false);
                for (const SortKey& key : readSortKeys(parameter)) {
                    int p = index.indexOf(key.name);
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
            case Operation::ThetaJoin: {
                Condition condition(parameter, result.schema());
                const int w1 = l.width;
                if (condition.keepsEveryRow()) return product(l, *r, "");
                return product(l, *r, " WHERE " + conditionSql(condition, [w1](int p) {
                                          return p < w1 ? column("l", p) : column("r", p - w1);
                                      }));
            }
            case Operation::Union:
            case Operation::Minus:
            case Operation::Cut: {
                const char* word = operation == Operation::Union   ? " UNION "
                                   : operation == Operation::Minus ? " EXCEPT "
                                                                   : " INTERSECT ";
                return define(width, "SELECT " + columns("l", upTo(width)) + from + word +
                                         "SELECT " + columns("r", upTo(width)) + " FROM " +
                                         r->name + " AS r");
            }
            case Operation::Divide:
                return divide(left, l, *right, *r);
            case Operation::Join:
                return join(l, *r, left, *right);
            case Operation::SemiJoin:
                return semiJoin(l, *r, left, *right);
            case Operation::AntiJoin: {
                JoinPlan plan = planJoin(left.schema(), right->schema());
                return define(width, "SELECT *" + from + " WHERE NOT EXISTS (SELECT 1 FROM " +
                                         r->name + " AS r WHERE " + naturalMatch(plan) + ")");
            }
            case Operation::LeftJoin:
            case Operation::RightJoin:
            case Operation::FullJoin:
                return outerJoin(l, *r, left, *right, operation != Operation::RightJoin,
                                 operation != Operation::LeftJoin);
            case Operation::Group:
                return group(l, left, parameter);
        }
        return l;
    }

    // The script: the tables and their rows unless `queryOnly`, then the query of `result`,
    // its columns named by `schema`.
    std::string script(const Relation& result, const Attributes& schema, bool queryOnly) const {
        std::string out;
        if (!queryOnly) {
            for (const Table& table : inputs) writeTable(table, out);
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
        if (!result.order.empty()) {
            std::vector<std::string> keys;
            for (const OrderKey& key : result.order) {
                const std::string x = column("z", key.column);
                const std::string direction = key.descending ? " DESC" : "";
                // NULL first, then the numbers by value, then the texts by their bytes.
                keys.push_back("CASE WHEN " + x + " IS NULL THEN 0 ELSE 1 END" + direction);
                keys.push_back("CASE WHEN " + isNumber(x) + " THEN 0 ELSE 1 END" + direction);
                keys.push_back("CASE WHEN " + isNumber(x) + " THEN " + asNumber(x) + " END" +
                               direction);
                keys.push_back(x + direction);
            }
            out += "\nORDER BY " + joinTexts(keys, ", ");
        }
        out += ";\n";
        return out;
    }

  private:
    Relation define(int width, const std::string& select) {
        Relation relation;
        relation.name = prefix + std::to_string(definitions.size() + 1);
        relation.width = width;
        definitions.push_back(relation.name + "(" + joinTexts(columnNames(width), ", ") + ") AS (" +
                              select + ")");
        return relation;
    }

    static std::vector<std::string> columnNames(int width) {
        std::vector<std::string> names;
        for (int p = 0; p < width; ++p) names.push_back("c" + std::to_string(p));
        return names;
    }

    static void writeTable(const Table& table, std::string& out) {
        std::vector<std::string> items;
        for (const Attribute& a : table.schema().entries())
            items.push_back(quoteIdentifier(a.getSecond()) + " TEXT");
        const std::string name = quoteIdentifier(table.getName());
        out += "CREATE TABLE " + name + " (" + joinTexts(items, ", ") + ");\n";
        if (table.getRowNumber() == 0) return;
        out += "BEGIN;\n";
        for (int i = 0; i < table.getRowNumber(); ++i) {
            const Data* values = table.rowValues(i);
            out += "INSERT INTO " + name + " VALUES (";
            for (int p = 0; p < table.getColumnNumber(); ++p) {
                if (p > 0) out += ", ";
                out += quoteText(values[p].textValue());
            }
            out += ");\n";
        }
        out += "COMMIT;\n";
    }

    // The rows of l at `positions`, repeated rows dropped. The order that l's rows carry is
    // kept while every key's column is.
    Relation project(const Relation& l, const std::vector<int>& positions) {
        Relation projected =
            define(static_cast<int>(positions.size()),
                   "SELECT DISTINCT " + columns("l", positions) + " FROM " + l.name + " AS l");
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

    Relation product(const Relation& l, const Relation& r, const std::string& where) {
        return define(l.width + r.width, "SELECT " + columns("l", upTo(l.width)) + ", " +
                                             columns("r", upTo(r.width)) + " FROM " + l.name +
                                             " AS l CROSS JOIN " + r.name + " AS r" + where);
    }

    Relation join(const Relation& l, const Relation& r, const Table& left, const Table& right) {
        if (!shareAnAttribute(left.schema(), right.schema())) return product(l, r, "");
        JoinPlan plan = planJoin(left.schema(), right.schema());
        std::string items = columns("l", upTo(l.width));
        if (!plan.right_extra.empty()) items += ", " + columns("r", plan.right_extra);
        return define(plan.schema.getSize(), "SELECT DISTINCT " + items + " FROM " + l.name +
                                                 " AS l JOIN " + r.name + " AS r ON " +
                                                 naturalMatch(plan));
    }

    // The projection of the natural join onto the left operand's attributes, as relam defines
    // it; in the common case, where every name finds its own column, the rows of l that have a
    // partner.
    Relation semiJoin(const Relation& l, const Relation& r, const Table& left, const Table& right) {
        const bool asProduct = !shareAnAttribute(left.schema(), right.schema());
        JoinPlan plan;
        if (!asProduct) plan = planJoin(left.schema(), right.schema());
        Attributes joined = asProduct ? qualifiedSchema(left, right) : plan.schema;
        std::list<std::string> names;
        for (int p = 0; p < l.width; ++p) names.push_back(joined.at(p).getSecond());
        std::vector<Attribute> kept;
        std::vector<int> positions = projectedPositions(joined, names, kept);
        if (positions != upTo(l.width)) return project(join(l, r, left, right), positions);
        return define(l.width, "SELECT * FROM " + l.name + " AS l WHERE EXISTS (SELECT 1 FROM " +
                                   r.name + " AS r WHERE " + naturalMatch(plan) + ")");
    }

    // The natural join, then the rows of l without a partner (when `padLeft`), then those of r
    // (when `padRight`), padded with NULL; a row of r puts its values of the common attributes
    // in l's columns of them.
    Relation outerJoin(const Relation& l, const Relation& r, const Table& left, const Table& right,
                       bool padLeft, bool padRight) {
        JoinPlan plan = planJoin(left.schema(), right.schema());
        std::vector<int> added = plan.right_extra;
        if (plan.left_common.empty()) added = upTo(r.width);
        const std::string match = naturalMatch(plan);
        std::string joined = columns("l", upTo(l.width));
        if (!added.empty()) joined += ", " + columns("r", added);
        std::string select =
            "SELECT " + joined + " FROM " + l.name + " AS l JOIN " + r.name + " AS r ON " + match;
        if (padLeft) {
            std::vector<std::string> items{columns("l", upTo(l.width))};
            for (std::size_t k = 0; k < added.size(); ++k) items.push_back(kNull);
            select += " UNION SELECT " + joinTexts(items, ", ") + " FROM " + l.name +
                      " AS l WHERE NOT EXISTS (SELECT 1 FROM " + r.name + " AS r WHERE " + match +
                      ")";
        }
        if (padRight) {
            std::vector<std::string> items(static_cast<std::size_t>(l.width), kNull);
            for (std::size_t k = 0; k < plan.left_common.size(); ++k)
                items[static_cast<std::size_t>(plan.left_common[k])] =
                    column("r", plan.right_common[k]);
            for (int q : added) items.push_back(column("r", q));
            select += " UNION SELECT " + joinTexts(items, ", ") + " FROM " + r.name +
                      " AS r WHERE NOT EXISTS (SELECT 1 FROM " + l.name + " AS l WHERE " + match +
                      ")";
        }
        return define(l.width + static_cast<int>(added.size()), select);
    }

    // The combinations of l's own attributes that l holds with every row of r: two NOT EXISTS.
    // The attributes r shares with l line up as relam's division lines them up, the k-th copy
    // of an attribute with its k-th copy.
    Relation divide(const Table& left, const Relation& l, const Table& right, const Relation& r) {
        std::map<std::pair<std::string, std::string>, std::vector<int>> divisorPositions;
        for (int q = 0; q < right.getColumnNumber(); ++q) {
            const Attribute& a = right.schema().at(q);
            divisorPositions[{a.getFirst(), a.getSecond()}].push_back(q);
        }
        std::map<std::pair<std::string, std::string>, std::size_t> copiesSeen;
        std::vector<int> own;
        std::vector<std::string> conditions;
        for (int p = 0; p < left.getColumnNumber(); ++p) {
            const Attribute& a = left.schema().at(p);
            auto found = divisorPositions.find({a.getFirst(), a.getSecond()});
            if (found == divisorPositions.end()) {
                own.push_back(p);
                conditions.push_back(sameValue(column("b", p), column("a", p)));
                continue;
            }
            std::size_t copy = copiesSeen[{a.getFirst(), a.getSecond()}]++;
            conditions.push_back(sameValue(column("b", p), column("d", found->second[copy])));
        }
        return define(static_cast<int>(own.size()),
                      "SELECT DISTINCT " + columns("a", own) + " FROM " + l.name +
                          " AS a WHERE NOT EXISTS (SELECT 1 FROM " + r.name +
                          " AS d WHERE NOT EXISTS (SELECT 1 FROM " + l.name + " AS b WHERE " +
                          joinTexts(conditions, " AND ") + "))");
    }

    // One row per combination of the grouping attributes, with the aggregates after them.
    // min and max compare as numbers when every value of the group is one: window functions
    // find, beside each row, its group's least or greatest number and how many of its values
    // are not numbers.
    Relation group(const Relation& l, const Table& left, const std::string& parameter) {
        Grouping grouping = readGrouping(parameter);
        NameIndex index(left.schema());
        std::vector<int> keys;
        for (const std::string& name : grouping.groupBy) keys.push_back(index.indexOf(name));
        std::string source = l.name;
        int extra = l.width;
        std::vector<int> windowColumns;  // per aggregate: where its window values start, or -1
        std::vector<std::string> windows;
        const std::string partition =
            keys.empty() ? "OVER ()" : "OVER (PARTITION BY " + columns("l", keys) + ")";
        for (const Aggregate& a : grouping.aggregates) {
            bool extreme = a.kind == Aggregate::Kind::Min || a.kind == Aggregate::Kind::Max;
            if (!extreme) {
                windowColumns.push_back(-1);
                continue;
            }
            const std::string x = column("l", index.indexOf(a.argument));
            windowColumns.push_back(extra);
            extra += 2;
            windows.push_back(std::string(a.kind == Aggregate::Kind::Min ? "MIN" : "MAX") +
                              "(CASE WHEN " + isNumber(x) + " THEN " + asNumber(x) + " END) " +
                              partition);
            windows.push_back("SUM(CASE WHEN " + x + " IS NOT NULL AND NOT " + isNumber(x) +
                              " THEN 1 ELSE 0 END) " + partition);
        }
        if (!windows.empty()) {
            source = define(extra, "SELECT " + columns("l", upTo(l.width)) + ", " +
                                       joinTexts(windows, ", ") + " FROM " + l.name + " AS l")
                         .name;
        }
        std::vector<std::string> items;
        for (int k : keys) items.push_back(column("g", k));
        for (std::size_t i = 0; i < grouping.aggregates.size(); ++i) {
            const Aggregate& a = grouping.aggregates[i];
            const std::string x = a.argument.empty() ? "" : column("g", index.indexOf(a.argument));
            switch (a.kind) {
                case Aggregate::Kind::CountRows:
                    items.push_back("CAST(COUNT(*) AS TEXT)");
                    break;
                case Aggregate::Kind::Count:
                    items.push_back("CAST(COUNT(" + x + ") AS TEXT)");
                    break;
                case Aggregate::Kind::Sum:
                    // Integers add exactly; a sum with fractions is added as DOUBLE PRECISION.
                    items.push_back("CASE WHEN MAX(CASE WHEN " + x +
                                    " LIKE '%.%' THEN 1 ELSE 0 END) = 1 THEN " +
                                    sql::numberAsText("SUM(" + asNumber(x) + ")") +
                                    " ELSE CAST(SUM(CASE WHEN " + x + " NOT LIKE '%.%' THEN CAST(" +
                                    x + " AS BIGINT) END) AS TEXT) END");
                    break;
                case Aggregate::Kind::Avg:
                    items.push_back(sql::numberAsText("AVG(" + asNumber(x) + ")"));
                    break;
                case Aggregate::Kind::Min:
                case Aggregate::Kind::Max: {
                    const std::string fn = a.kind == Aggregate::Kind::Min ? "MIN" : "MAX";
                    const std::string best = column("g", windowColumns[i]);
                    const std::string texts = column("g", windowColumns[i] + 1);
                    items.push_back("CASE WHEN MAX(" + texts + ") = 0 THEN MIN(CASE WHEN " +
                                    isNumber(x) + " THEN CASE WHEN " + asNumber(x) + " = " + best +
                                    " THEN " + x + " END END) ELSE " + fn + "(" + x + ") END");
                    break;
                }
            }
        }
        std::string select = "SELECT " + joinTexts(items, ", ") + " FROM " + source + " AS g";
        if (!keys.empty()) select += " GROUP BY " + columns("g", keys);
        return define(static_cast<int>(items.size()), select);
    }

    std::string prefix;
    std::vector<std::string> definitions;
    std::vector<Table> inputs;
    std::map<std::string, Relation> inputRelations;
};

// The name of the common table expressions: "q" and a number, or with as many "_" after the
// "q" as it takes for no input table to be named alike. Engines compare names without letter
// case, some even when quoted.
std::string prefixAvoiding(const std::vector<std::string>& tableNames) {
    std::string prefix = "q";
    auto clashes = [&prefix](const std::string& name) {
        if (name.size() <= prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
        }
        return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    while (std::any_of(tableNames.begin(), tableNames.end(), clashes)) prefix += '_';
    return prefix;
}

}  // namespace

std::string translateToSql(const arbo::BinaryTree<NodeType>& tree, const SqlOptions& options) {
    arbo::Node<NodeType>* root = tree.getRoot();
    if (root == nullptr) throw Exception("Solution", "void execute()", "Cant execute Binary tree!");

    // The nodes in an order where each comes after its operands: a reversed walk that visits a
    // node before its right and then its left subtree.
    std::vector<arbo::Node<NodeType>*> order;
    std::vector<arbo::Node<NodeType>*> pending{root};
    std::vector<std::string> tableNames;
    while (!pending.empty()) {
        arbo::Node<NodeType>* node = pending.back();
        pending.pop_back();
        order.push_back(node);
        if (node->isLeaf()) {
            tableNames.push_back(node->getValue().getTable().getName());
            continue;
        }
        if (node->getRightChild() != nullptr) pending.push_back(node->getRightChild());
        if (node->getLeftChild() != nullptr) pending.push_back(node->getLeftChild());
    }
    QueryWriter writer(prefixAvoiding(tableNames));
    // The input tables in the order the text names them.
    for (arbo::Node<NodeType>* node : order) {
        if (node->isLeaf()) writer.input(node->getValue().getTable());
    }
    // Operands before their operator, the right one first, as the evaluator meets them.
    std::reverse(order.begin(), order.end());

    // Each node's relam result without rows, named as the evaluation names it, and its relation.
    struct Done {
        Table shape;
        int name;
        Relation relation;
    };
    std::map<const arbo::Node<NodeType>*, Done> done;
    ResultNames names;
    for (arbo::Node<NodeType>* node : order) {
        const NodeType& value = node->getValue();
        if (node->isLeaf()) {
            Table table = value.getTable();
            Relation relation = writer.input(table);
            Table shape(std::string(), table.schema());
            done.emplace(node, Done{shape, names.text(table.getName()), relation});
            continue;
        }
        const std::string keyword = value.getCommand();
        const std::string parameter = value.getParameter();
        const Command* command = findCommand(keyword);
        std::optional<Operation> operation = operationOf(keyword, parameter);
        if (command == nullptr || !operation) {
            throw Exception("Solution", "Table execute(Node<NodeType>*)",
                            "Unknown command: '" + keyword + "'!");
        }
        if (node->getLeftChild() == nullptr ||
            (command->operands == 2 && node->getRightChild() == nullptr)) {
            throw Exception("Solution", "Table execute(Node<NodeType>*)",
                            "Missing operand for command: '" + keyword + "'!");
        }
        Done& left = done.at(node->getLeftChild());
        Done* right = command->operands == 2 ? &done.at(node->getRightChild()) : nullptr;
        // Named as the evaluator names them: spelled out for the operators that read names.
        const bool spelled = command->naming == Naming::ReadsNames ||
                             (command->naming == Naming::ReadsNamesUnlessCommon &&
                              !shareAnAttribute(left.shape.schema(), right->shape.schema()));
        Table leftShape = left.shape;
        Table rightShape = right != nullptr ? right->shape : Table(std::string(), Attributes());
        if (spelled) {
            leftShape.setName(names.spell(left.name));
            if (right != nullptr) rightShape.setName(names.spell(right->name));
        }
        Table result =
            command->call(leftShape, right != nullptr ? &rightShape : nullptr, parameter);
        Relation relation = writer.apply(*operation, parameter, leftShape, left.relation,
                                         right != nullptr ? &rightShape : nullptr,
                                         right != nullptr ? &right->relation : nullptr, result);
        int name;
        if (spelled) {
            name = names.text(result.getName());
        } else if (command->naming == Naming::Parameter) {
            name = names.text(parameter);
        } else if (command->naming == Naming::WithParameter) {
            name = names.call(command->head, left.name, parameter);
        } else {
            name = names.call(command->head, left.name, right->name);
        }
        result.setName(std::string());
        done.emplace(node, Done{result, name, relation});
    }
    const Done& top = done.at(root);
    return writer.script(top.relation, top.shape.schema(), options.queryOnly);
}

}  // namespace relam

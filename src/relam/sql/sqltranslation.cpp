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
#include "relam/expression/evaluator.h"
#include "relam/expression/expressionparser.h"
#include "relam/expression/resultnames.h"
#include "relam/model/decimal.h"
#include "relam/model/nameindex.h"
#include "relam/operators/attributerename.h"
#include "relam/operators/condition.h"
#include "relam/operators/grouping.h"
#include "relam/operators/joinplan.h"
#include "relam/operators/parameterlist.h"
#include "relam/operators/projection.h"
#include "relam/operators/sorting.h"
#include "relam/sql/sqlcondition.h"
#include "relam/sql/sqloperation.h"
#include "relam/sql/sqltext.h"

namespace relam {

namespace {

using sql::asNumber;
using sql::column;
using sql::columns;
using sql::conditionSql;
using sql::isNumber;
using sql::joinTexts;
using sql::Operation;
using sql::operationOf;
using sql::quoteIdentifier;
using sql::quoteText;
using sql::upTo;

// Whether the natural joins, and the joins that stand for them (semi-, anti- and outer
// joins), pair a NULL with a NULL: relam's rows compare NULL equal to NULL, as its set
// operators and SQL's do.
constexpr bool kJoinsMatchNulls = true;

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
                // In the table's order, repeated names apart, as the projection reads them;
                // otherwise in the order listed, each name its first attribute.
                std::list<std::string> names;
                for (const std::string& name : listItems(parameter)) names.push_back(name);
                std::vector<Attribute> wanted;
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

// Keeps the result of every step of an evaluation, in the order they come.
class StepRecorder : public EvaluationObserver {
  public:
    void stepEvaluated(const EvaluationStep& step) override {
        // The schema is all that is kept: the rows stay with the evaluation.
        steps.push_back({Table(std::string(), step.result.schema()), step.operands});
    }
    struct Step {
        Table result;
        std::vector<std::string> operands;
    };
    std::vector<Step> steps;
};

// The translation of a program, statement by statement.
class Translator {
  public:
    explicit Translator(const std::vector<std::string>& tableNames)
        : writer(prefixAvoiding(tableNames)) {}

    // Translates the expression of `tree`, whose leaves hold the tables it reads: input tables,
    // or the tables of the assignments made so far, which name the relations that `assigned`
    // gives. Returns its relation and relam's value of it.
    std::pair<Relation, Table> translate(const arbo::BinaryTree<NodeType>& tree,
                                         bool fullLanguage) {
        arbo::Node<NodeType>* root = tree.getRoot();
        if (root == nullptr)
            throw Exception("Solution", "void execute()", "Cant execute Binary tree!");
        // The nodes in text order (a node before its left and then its right operand).
        std::vector<arbo::Node<NodeType>*> order;
        std::vector<arbo::Node<NodeType>*> pending{root};
        while (!pending.empty()) {
            arbo::Node<NodeType>* node = pending.back();
            pending.pop_back();
            order.push_back(node);
            if (node->getRightChild() != nullptr) pending.push_back(node->getRightChild());
            if (node->getLeftChild() != nullptr) pending.push_back(node->getLeftChild());
        }
        // relam evaluates the expression first: that gives each step's schema, named as relam
        // names it, and raises relam's errors before any SQL is made. It runs on the rows, not
        // only the schemas, since the type of a sum (int or real) depends on them, and a
        // natural join later matches attributes by name and type.
        StepRecorder recorder;
        Evaluated value = evaluateTree(tree, fullLanguage, &recorder, false);

        std::map<const arbo::Node<NodeType>*, Relation> relations;
        std::map<const arbo::Node<NodeType>*, Table> results;
        for (arbo::Node<NodeType>* node : order) {
            if (!node->isLeaf()) continue;
            Table table = node->getValue().getTable();
            auto found = assigned.find(table.getName());
            relations[node] = found != assigned.end() ? found->second : writer.input(table);
            results.emplace(node, Table(table.getName(), table.schema()));
        }
        // The operators as relam evaluates them: operands first, the right one before the left.
        std::size_t next = 0;
        for (auto at = order.rbegin(); at != order.rend(); ++at) {
            arbo::Node<NodeType>* node = *at;
            if (node->isLeaf()) continue;
            const StepRecorder::Step& step = recorder.steps.at(next++);
            const NodeType& value = node->getValue();
            const Command* command = findCommand(value.getCommand());
            std::optional<Operation> operation =
                command != nullptr ? operationOf(*command, value.getParameter()) : std::nullopt;
            if (!operation)
                throw Exception("Solution", "Table execute(Node<NodeType>*)",
                                "Unknown command: '" + value.getCommand() + "'!");
            const bool binary = command->operands == 2;
            Table left = results.at(node->getLeftChild());
            left.setName(step.operands.at(0));
            Table right("", Attributes());
            if (binary) {
                right = results.at(node->getRightChild());
                right.setName(step.operands.at(1));
            }
            relations[node] =
                writer.apply(*operation, value.getParameter(), left,
                             relations.at(node->getLeftChild()), binary ? &right : nullptr,
                             binary ? &relations.at(node->getRightChild()) : nullptr, step.result);
            results.emplace(node, step.result);
        }
        return {relations.at(root), value.table};
    }

    void assign(const std::string& name, const Relation& relation) { assigned[name] = relation; }

    std::string script(const Relation& result, const Attributes& schema, bool queryOnly) const {
        return writer.script(result, schema, queryOnly);
    }

  private:
    QueryWriter writer;
    std::map<std::string, Relation> assigned;
};

}  // namespace

std::string translateToSql(const arbo::BinaryTree<NodeType>& tree, bool fullLanguage,
                           const SqlOptions& options) {
    std::vector<std::string> tableNames;
    std::vector<const arbo::Node<NodeType>*> pending;
    if (tree.getRoot() != nullptr) pending.push_back(tree.getRoot());
    while (!pending.empty()) {
        const arbo::Node<NodeType>* node = pending.back();
        pending.pop_back();
        if (node->isLeaf()) tableNames.push_back(node->getValue().getTable().getName());
        if (node->getLeftChild() != nullptr) pending.push_back(node->getLeftChild());
        if (node->getRightChild() != nullptr) pending.push_back(node->getRightChild());
    }
    Translator translator(tableNames);
    auto [relation, value] = translator.translate(tree, fullLanguage);
    return translator.script(relation, value.schema(), options.queryOnly);
}

std::string translateToSql(const Program& program, Database& database, const SqlOptions& options) {
    std::vector<std::string> tableNames;
    for (const Statement& statement : program.statements) {
        for (const SyntaxNode& node : statement.nodes) {
            if (node.table) tableNames.push_back(node.text);
        }
    }
    // The input tables that the program reads, and the values assigned, in a
    // database of the translation's own, so that the caller's is left as it was.
    Database tables;
    std::set<std::string> assignedNames;
    Translator translator(tableNames);
    std::pair<Relation, Table> last{Relation(), Table("", Attributes())};
    for (const Statement& statement : program.statements) {
        for (const SyntaxNode& node : statement.nodes) {
            if (node.table && assignedNames.count(node.text) == 0 &&
                tables.findTable(node.text) == nullptr) {
                // The lookup error, for a name that no table has, is relam's own.
                tables.addTable(database.getTableNamed(node.text));
            }
        }
        arbo::BinaryTree<NodeType> tree;
        ExpressionParser::build(statement, tables, tree);
        last = translator.translate(tree, true);
        if (!statement.assigned.empty()) {
            translator.assign(statement.assigned, last.first);
            assignedNames.insert(statement.assigned);
            last.second.setName(statement.assigned);
            tables.assignTable(last.second);
        }
    }
    if (program.statements.empty())
        throw Exception("Solution", "void execute()", "Cant execute Binary tree!");
    return translator.script(last.first, last.second.schema(), options.queryOnly);
}

}  // namespace relam
